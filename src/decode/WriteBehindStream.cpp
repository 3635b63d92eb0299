/*
 * Copies output bytes into a ring of four buffers that one worker thread writes out, or passes
 * calls straight through while no worker runs. Write fills the buffer at head_ without the lock,
 * HandOver queues it under the lock, and Run takes the oldest, unlocking around calls into the
 * output and the progress. The first failure stays in error_ until Drain returns and clears it.
 * Call Drain before destruction, because a partly filled buffer is handed over only there.
 */
#include "decode/WriteBehindStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace selvane::NArchive::N7z {

WriteBehindStream::WriteBehindStream(ISequentialOutStream *output, ICompressProgressInfo *progress)
    : output_(output), progress_(progress) {}

WriteBehindStream::~WriteBehindStream() {
  {
    platform::LockGuard lock(mutex_);
    stopping_ = true;
    changed_.NotifyAll();
  }
  thread_.Join();
}

void WriteBehindStream::Start() {
  if (thread_.Running()) return;
  try {
    storage_.resize(size_t(kBufferCount) * kBufferSize);
  } catch (const std::bad_alloc &) {
    return;  // writing straight through needs no buffers
  }
  if (thread_.Start([](void *self) { static_cast<WriteBehindStream *>(self)->Run(); }, this) != 0) {
    storage_.clear();
    storage_.shrink_to_fit();
  }
}

HRESULT WriteBehindStream::Write(const void *data, uint32_t size, uint32_t *processed) {
  if (processed) *processed = 0;
  if (!thread_.Running()) return output_->Write(data, size, processed);
  {
    platform::LockGuard lock(mutex_);
    if (error_ != kOk) return error_;
  }
  const uint8_t *p = static_cast<const uint8_t *>(data);
  while (size != 0) {
    const uint32_t n = std::min(size, kBufferSize - filling_);
    std::memcpy(Buffer(head_) + filling_, p, n);
    filling_ += n;
    p += n;
    size -= n;
    if (processed) *processed += n;
    // HandOver(true) returns only once the buffer at the new head_ is free. A write of 300000
    // bytes into an empty buffer hands over 262144 and leaves 37856 in the next one.
    if (filling_ == kBufferSize) RINOK(HandOver(true));
  }
  return kOk;
}

HRESULT WriteBehindStream::ReportRatio(const uint64_t *inSize, const uint64_t *outSize) {
  if (!thread_.Running()) return progress_ ? progress_->ReportRatio(inSize, outSize) : kOk;
  platform::LockGuard lock(mutex_);
  if (error_ != kOk) return error_;
  if (!progress_) return kOk;
  hasIn_ = inSize != nullptr;
  hasOut_ = outSize != nullptr;
  in_ = inSize ? *inSize : 0;
  out_ = outSize ? *outSize : 0;
  reportQueued_ = true;
  changed_.NotifyAll();
  return kOk;
}

HRESULT WriteBehindStream::Drain() {
  if (!thread_.Running()) return kOk;
  // There is no wait for room here, as the loop below waits for every buffer; an error also stays
  // in error_ and is returned from there.
  if (filling_ != 0) static_cast<void>(HandOver(false));
  platform::LockGuard lock(mutex_);
  while (queued_ != 0 || reportQueued_ || busy_) changed_.Wait(mutex_);
  const HRESULT result = error_;
  error_ = kOk;
  return result;
}

HRESULT WriteBehindStream::HandOver(bool waitForRoom) {
  platform::LockGuard lock(mutex_);
  sizes_[head_] = filling_;
  head_ = (head_ + 1) % kBufferCount;
  ++queued_;
  filling_ = 0;
  changed_.NotifyAll();
  while (waitForRoom && queued_ == kBufferCount) changed_.Wait(mutex_);
  return error_;
}

namespace {

// Calls into the output and the progress never throw into the thread's start
// routine; a failure is kept as the run's error like any other.
template <class Call>
HRESULT Guarded(Call call) {
  try {
    return call();
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  } catch (...) {
    return kFail;
  }
}

} // namespace

void WriteBehindStream::Run() {
  platform::LockGuard lock(mutex_);
  for (;;) {
    while (queued_ == 0 && !reportQueued_ && !stopping_) changed_.Wait(mutex_);
    // After an error the queued bytes are dropped: a synchronous output would
    // never have been asked to take them.
    const bool call = error_ == kOk;
    HRESULT result = kOk;
    if (queued_ != 0) {
      busy_ = true;
      // The oldest buffer stays the oldest while the caller hands over more.
      const uint32_t oldest = Oldest();
      // With head_ at 1 and three buffers queued, Oldest gives (1 + 4 - 3) % 4 = 2, so buffers 2,
      // 3 and 0 are written in that order.
      const uint8_t *data = Buffer(oldest);
      const uint32_t size = sizes_[oldest];
      mutex_.Unlock();
      if (call) result = Guarded([&] { return WriteFully(output_.get(), data, size); });
      mutex_.Lock();
      // Counted off only after the write, so that the caller cannot refill this buffer while the
      // lock is released.
      --queued_;
    } else if (reportQueued_) {
      reportQueued_ = false;
      busy_ = true;
      const uint64_t in = in_, out = out_;
      const bool hasIn = hasIn_, hasOut = hasOut_;
      mutex_.Unlock();
      if (call) result = Guarded([&] { return progress_->ReportRatio(hasIn ? &in : nullptr, hasOut ? &out : nullptr); });
      mutex_.Lock();
    } else {
      // Reached only when stopping_ is set and nothing is pending, so buffers queued before the
      // destructor ran are dealt with first.
      return;
    }
    busy_ = false;
    if (error_ == kOk) error_ = result;
    changed_.NotifyAll();
  }
}

} // namespace selvane::NArchive::N7z
