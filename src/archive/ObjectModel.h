// The reference-counted object model every component is built on: interface
// identities, IUnknown, the implementation base that answers QueryInterface
// from a fixed list, and the counted-reference holder.
#pragma once
#include <cstdint>
#include <cstring>
#include <new>
#include <tuple>
#include <utility>

#include "base/ResultCodes.h"

namespace selvane {

struct Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
  bool operator==(const Guid &o) const { return std::memcmp(this, &o, sizeof(Guid)) == 0; }
};

// Identity of the program's own interfaces: {23170F69-40C1-278A-0000-00GG00II0000}.
constexpr Guid MakeIid(uint8_t group, uint8_t iface) {
  return Guid{0x23170F69, 0x40C1, 0x278A, {0, 0, 0, group, 0, iface, 0, 0}};
}

struct IUnknown {
  static constexpr Guid kIid{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT QueryInterface(const Guid &iid, void **out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

protected:
  ~IUnknown() = default;
};

// Implementation base: derives from the interfaces in `Ifaces` (first one is
// also the object's IUnknown face) and answers exactly them by identity, in
// that order. The count is plain, not atomic: one thread owns an object at a time.
template <class... Ifaces>
class CMyUnknownImp : public Ifaces... {
public:
  CMyUnknownImp() = default;
  CMyUnknownImp(const CMyUnknownImp &) = delete;
  CMyUnknownImp &operator=(const CMyUnknownImp &) = delete;
  virtual ~CMyUnknownImp() = default;

  HRESULT QueryInterface(const Guid &iid, void **out) override {
    *out = nullptr;
    if (iid == IUnknown::kIid) {
      *out = static_cast<IUnknown *>(static_cast<First *>(this));
    } else if (!Answer<Ifaces...>(iid, out)) {
      return kNoInterface;
    }
    ++refCount_;
    return kOk;
  }
  uint32_t AddRef() override { return ++refCount_; }
  uint32_t Release() override {
    if (--refCount_ != 0) return refCount_;
    delete this;
    return 0;
  }

protected:
  // Classes that derive from an interface but must not answer it by identity
  // (the standard streams) override this to answer IUnknown only.
  virtual bool AnswersByIdentity() const { return true; }

private:
  using First = std::tuple_element_t<0, std::tuple<Ifaces...>>;

  template <class I, class... Rest>
  bool Answer(const Guid &iid, void **out) {
    if (AnswersByIdentity() && iid == I::kIid) {
      *out = static_cast<I *>(this);
      return true;
    }
    if constexpr (sizeof...(Rest) > 0) return Answer<Rest...>(iid, out);
    return false;
  }

  uint32_t refCount_ = 0;
};

// Counted reference: AddRef on store, Release on drop; replacing takes the new
// reference before the old one is released.
template <class T>
class CMyComPtr {
public:
  CMyComPtr() = default;
  CMyComPtr(T *p) : p_(p) {
    if (p_) p_->AddRef();
  }
  CMyComPtr(const CMyComPtr &o) : CMyComPtr(o.p_) {}
  CMyComPtr(CMyComPtr &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~CMyComPtr() {
    if (p_) p_->Release();
  }
  CMyComPtr &operator=(T *p) {
    if (p) p->AddRef();
    T *old = std::exchange(p_, p);
    if (old) old->Release();
    return *this;
  }
  CMyComPtr &operator=(const CMyComPtr &o) { return *this = o.p_; }
  CMyComPtr &operator=(CMyComPtr &&o) noexcept {
    if (this != &o) {
      T *old = std::exchange(p_, std::exchange(o.p_, nullptr));
      if (old) old->Release();
    }
    return *this;
  }

  T *get() const { return p_; }
  T *operator->() const { return p_; }
  T &operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Drops the held reference and gives the slot to an out-parameter that
  // delivers one reference of its own.
  T **ReceiveOut() {
    Release();
    return &p_;
  }
  void Release() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // Hands the held reference to the caller (for out-parameters).
  T *Detach() { return std::exchange(p_, nullptr); }

  template <class Q>
  HRESULT QueryInterface(CMyComPtr<Q> &out) const {
    return p_->QueryInterface(Q::kIid, reinterpret_cast<void **>(out.ReceiveOut()));
  }

private:
  T *p_ = nullptr;
};

// Creates an object and takes its first reference. Allocation failure raises
// std::bad_alloc, which interface operations turn into E_OUTOFMEMORY.
template <class T, class... Args>
CMyComPtr<T> MakeObject(Args &&...args) {
  return CMyComPtr<T>(new T(std::forward<Args>(args)...));
}

// Runs `body` and turns an escaping exception into E_OUTOFMEMORY, as every
// interface operation must.
template <class F>
HRESULT GuardedCall(F &&body) noexcept {
  try {
    return body();
  } catch (...) {
    return kOutOfMemory;
  }
}

} // namespace selvane
