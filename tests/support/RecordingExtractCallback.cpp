// The recording extraction callback.
#include "RecordingExtractCallback.h"

#include <algorithm>
#include <new>

namespace selvane::test {

// Hands each write to the owner under the item's index and keeps no bytes itself, so they remain
// available from Data() once the stream is gone.
class RecordingExtractCallback::ItemStream : public CMyUnknownImp<ISequentialOutStream> {
public:
  ItemStream(RecordingExtractCallback *owner, uint32_t index) : owner_(owner), index_(index) {}
  HRESULT Write(const void *data, uint32_t size, uint32_t *processed) override {
    // Cleared first, so a write that fails or throws reports no bytes taken.
    if (processed) *processed = 0;
    if (owner_->throwOnWrite) throw std::bad_alloc();
    if (owner_->writeResult != kOk) return owner_->writeResult;
    owner_->Append(index_, data, size);
    if (processed) *processed = size;
    return kOk;
  }

private:
  RecordingExtractCallback *owner_;  // outlives its item streams
  uint32_t index_;
};

HRESULT RecordingExtractCallback::QueryInterface(const Guid &iid, void **out) {
  // The class always implements the password interface; refusing it here makes the object look
  // like a callback without password support.
  if (iid == ICryptoGetTextPassword::kIid && !answerPasswords) {
    *out = nullptr;
    return kNoInterface;
  }
  return CMyUnknownImp::QueryInterface(iid, out);
}

void RecordingExtractCallback::Record(std::string line) {
  std::lock_guard<std::mutex> guard(lock_);
  calls_.push_back(std::move(line));
}

void RecordingExtractCallback::Append(uint32_t index, const void *data, uint32_t size) {
  std::lock_guard<std::mutex> guard(lock_);
  data_[index].append(static_cast<const char *>(data), size);
}

HRESULT RecordingExtractCallback::ReportTotal(uint64_t total) {
  std::lock_guard<std::mutex> guard(lock_);
  totals.push_back(total);
  return kOk;
}

HRESULT RecordingExtractCallback::ReportProgress(const uint64_t *completed) {
  std::lock_guard<std::mutex> guard(lock_);
  // A null pointer is stored as UINT64_MAX to tell it from a reported zero.
  progress.push_back(completed ? *completed : UINT64_MAX);
  return kOk;
}

HRESULT RecordingExtractCallback::OpenItemOutput(uint32_t index, ISequentialOutStream **stream, int32_t askMode) {
  *stream = nullptr;
  // Recorded before the result is chosen, so a refused open is listed too. Record takes lock_
  // itself and the mutex is not recursive, so it must not be called under the guard below.
  Record("open " + std::to_string(index) + " " + std::to_string(askMode));
  if (openResult != kOk) return openResult;
  if (giveStreams && askMode == kAskExtract) {
    CMyComPtr<ISequentialOutStream> s = MakeObject<ItemStream>(this, index).get();
    std::lock_guard<std::mutex> guard(lock_);
    // Creates an empty entry, so an item opened but never written still appears in Data().
    data_[index];
    *stream = s.Detach();
  }
  return kOk;
}

HRESULT RecordingExtractCallback::BeginItemOperation(int32_t askMode, uint64_t itemSize) {
  Record("begin " + std::to_string(askMode) + " " + std::to_string(itemSize));
  return kOk;
}

HRESULT RecordingExtractCallback::EndItemOperation(int32_t operationResult) {
  Record("end " + std::to_string(operationResult));
  return kOk;
}

HRESULT RecordingExtractCallback::NotifyPasswordRetry() {
  Record("retry");
  return kNotImpl;
}

HRESULT RecordingExtractCallback::CryptoGetTextPassword(int32_t attempt, UString *password) {
  Record("password " + std::to_string(attempt));
  std::lock_guard<std::mutex> guard(lock_);
  // The empty check must come first, or size() - 1 would wrap around. The choice follows the count
  // of requests, not `attempt`: with two passwords, three requests get the first, the second and
  // the second again.
  if (passwords.empty()) return kAbort;
  *password = passwords[std::min(passwordRequests_++, passwords.size() - 1)];
  return kOk;
}

HRESULT RecordingExtractCallback::ReportItemEvent(uint32_t indexKind, uint32_t index, int32_t operationResult) {
  Record("event " + std::to_string(indexKind) + " " + std::to_string(index) + " " + std::to_string(operationResult));
  return kOk;
}

std::vector<std::string> RecordingExtractCallback::Calls() {
  // The copy is made under the lock, so the caller can walk it while other threads go on
  // recording.
  std::lock_guard<std::mutex> guard(lock_);
  return calls_;
}

std::vector<std::string> RecordingExtractCallback::ItemCalls() {
  std::vector<std::string> items;
  // rfind at position 0 tests only the start of the line; "event" lines do not match "end" and are
  // left out.
  for (const std::string &c : Calls())
    if (c.rfind("open", 0) == 0 || c.rfind("begin", 0) == 0 || c.rfind("end", 0) == 0) items.push_back(c);
  return items;
}

std::map<uint32_t, std::string> RecordingExtractCallback::Data() {
  std::lock_guard<std::mutex> guard(lock_);
  return data_;
}

} // namespace selvane::test
