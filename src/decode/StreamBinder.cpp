// The hand-over between the two ends of a stream binder.
#include "decode/StreamBinder.h"

#include <algorithm>
#include <cstring>

namespace selvane {

namespace {

// Releasing the last reference closes the reading side.
class CBinderInStream : public CMyUnknownImp<ISequentialInStream> {
public:
  explicit CBinderInStream(StreamBinder *binder) : binder_(binder) {}
  ~CBinderInStream() override { binder_->CloseRead(); }
  HRESULT Read(void *data, uint32_t size, uint32_t *processed) override {
    return binder_->Read(data, size, processed);
  }

private:
  StreamBinder *binder_;
};

// Releasing the last reference closes the writing side.
class CBinderOutStream : public CMyUnknownImp<ISequentialOutStream> {
public:
  explicit CBinderOutStream(StreamBinder *binder) : binder_(binder) {}
  ~CBinderOutStream() override { binder_->CloseWrite(); }
  HRESULT Write(const void *data, uint32_t size, uint32_t *processed) override {
    return binder_->Write(data, size, processed);
  }

private:
  StreamBinder *binder_;
};

} // namespace

void StreamBinder::Reset() {
  platform::LockGuard lock(mutex_);
  canWrite_ = canRead_ = readingClosed_ = false;
  writingCut_ = false;
  waitForWriter_ = true;
  lentSize_ = 0;
  lentData_ = nullptr;
  processed_ = 0;
}

void StreamBinder::CreateStreams(CMyComPtr<ISequentialInStream> &inStream,
                                 CMyComPtr<ISequentialOutStream> &outStream) {
  inStream = MakeObject<CBinderInStream>(this).get();
  outStream = MakeObject<CBinderOutStream>(this).get();
}

uint64_t StreamBinder::ProcessedSize() {
  platform::LockGuard lock(mutex_);
  return processed_;
}

HRESULT StreamBinder::Read(void *data, uint32_t size, uint32_t *processed) {
  if (processed) *processed = 0;
  if (size == 0) return kOk;
  platform::LockGuard lock(mutex_);
  if (waitForWriter_) {
    while (!canRead_) changed_.Wait(mutex_);
    waitForWriter_ = false;
  }
  // Nothing lent after can-read means the writer has closed: end of stream.
  const uint32_t n = std::min(size, lentSize_);
  if (n != 0) {
    std::memcpy(data, lentData_, n);
    lentData_ += n;
    lentSize_ -= n;
    processed_ += n;
    if (lentSize_ == 0) {
      // Block used up: hand it back to the writer.
      waitForWriter_ = true;
      canRead_ = false;
      canWrite_ = true;
      changed_.NotifyAll();
    }
  }
  if (processed) *processed = n;
  return kOk;
}

HRESULT StreamBinder::Write(const void *data, uint32_t size, uint32_t *processed) {
  if (processed) *processed = 0;
  if (size == 0) return kOk;
  platform::LockGuard lock(mutex_);
  if (writingCut_) return kOutputCut;
  lentData_ = static_cast<const uint8_t *>(data);
  lentSize_ = size;
  canRead_ = true;
  changed_.NotifyAll();
  while (!canWrite_ && !readingClosed_) changed_.Wait(mutex_);
  canWrite_ = false;
  const uint32_t taken = size - lentSize_;
  // The reader may be gone with part of the block unread; the block stays
  // the writer's once this call returns, so nothing may point at it.
  lentData_ = nullptr;
  lentSize_ = 0;
  if (taken == 0) {
    writingCut_ = true;
    return kOutputCut;
  }
  if (processed) *processed = taken;
  return kOk;
}

void StreamBinder::CloseRead() {
  {
    platform::LockGuard lock(mutex_);
    readingClosed_ = true;
  }
  changed_.NotifyAll();
}

void StreamBinder::CloseWrite() {
  {
    platform::LockGuard lock(mutex_);
    lentData_ = nullptr;
    lentSize_ = 0;
    canRead_ = true;
  }
  changed_.NotifyAll();
}

} // namespace selvane
