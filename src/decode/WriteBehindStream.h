// Lets a folder's decoder run ahead of its output. Decoded bytes are copied
// into a few buffers that a thread of this stream's own hands on to the
// output (item files, CRC checks and the extraction callbacks they call)
// while the decoder goes on. The decoder's progress reports travel the same
// way, so that the callbacks of a run are never called from two threads at
// once. The output's first error (or a progress report's, such as a stop
// asked by the user) ends the hand-over: the decoder gets it at its next call
// and Drain returns it.
#pragma once
#include <cstdint>
#include <vector>

#include "archive/ObjectModel.h"
#include "archive/StreamInterfaces.h"
#include "codecs/CodecInterfaces.h"
#include "platform/Threads.h"

namespace selvane::NArchive::N7z {

class WriteBehindStream : public CMyUnknownImp<ISequentialOutStream, ICompressProgressInfo> {
public:
  WriteBehindStream(ISequentialOutStream *output, ICompressProgressInfo *progress);
  ~WriteBehindStream() override;

  // Starts the output thread. Without it (not started, or the system could
  // not start one) every call goes straight through on the caller's thread.
  void Start();

  HRESULT Write(const void *data, uint32_t size, uint32_t *processed) override;
  HRESULT ReportRatio(const uint64_t *inSize, const uint64_t *outSize) override;

  // Waits until everything written and reported so far has reached the
  // output and no callback is running; returns the first error since the
  // last Drain and forgets it.
  HRESULT Drain();

private:
  static constexpr uint32_t kBufferCount = 4;
  static constexpr uint32_t kBufferSize = 1u << 18;

  uint8_t *Buffer(uint32_t index) { return storage_.data() + size_t(index) * kBufferSize; }
  // The oldest buffer handed over: the output thread's next. Under mutex_.
  uint32_t Oldest() const { return (head_ + kBufferCount - queued_) % kBufferCount; }
  // Hands the buffer being filled to the output thread; with `waitForRoom`,
  // returns once a buffer is free for the next bytes.
  HRESULT HandOver(bool waitForRoom);
  void Run();

  CMyComPtr<ISequentialOutStream> output_;
  CMyComPtr<ICompressProgressInfo> progress_;
  std::vector<uint8_t> storage_;
  uint32_t filling_ = 0;  // bytes in the buffer being filled (the caller's)

  // Shared with the output thread, under mutex_.
  platform::Mutex mutex_;
  platform::ConditionVariable changed_;
  uint32_t sizes_[kBufferCount] = {};
  uint32_t head_ = 0;    // the buffer being filled
  uint32_t queued_ = 0;  // buffers handed over and not yet written, the oldest first
  bool busy_ = false;    // the output thread is in a call to the output
  bool reportQueued_ = false;
  bool hasIn_ = false, hasOut_ = false;
  uint64_t in_ = 0, out_ = 0;
  HRESULT error_ = kOk;
  bool stopping_ = false;
  platform::Thread thread_;
};

} // namespace selvane::NArchive::N7z
