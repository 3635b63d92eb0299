// Joins the output of one coder to an input of another in memory: the writer
// lends its block, the reader copies out of it, and the writer waits until
// the block is taken or the reader is gone. One writer thread, one reader
// thread, no buffer of its own.
#pragma once
#include <cstdint>

#include "archive/StreamInterfaces.h"
#include "platform/Threads.h"

namespace selvane {

class StreamBinder {
public:
  // Back to the state before a run: nothing lent, nobody closed.
  void Reset();

  // The reading end (for the coder that consumes) and the writing end (for
  // the coder that produces). They point at this binder, which outlives them.
  void CreateStreams(CMyComPtr<ISequentialInStream> &inStream, CMyComPtr<ISequentialOutStream> &outStream);

  // Bytes that have passed so far.
  uint64_t ProcessedSize();

  HRESULT Read(void *data, uint32_t size, uint32_t *processed);
  HRESULT Write(const void *data, uint32_t size, uint32_t *processed);
  // The reader is gone: a waiting or later writer gets OUTPUT_CUT.
  void CloseRead();
  // The writer is gone: the reader sees the end of the stream.
  void CloseWrite();

private:
  // The three hand-over signals (can write: auto-reset; can read and reading
  // closed: manual-reset) are flags under one lock, so the writer can wait
  // for either of two.
  platform::Mutex mutex_;
  platform::ConditionVariable changed_;
  bool canWrite_ = false;
  bool canRead_ = false;
  bool readingClosed_ = false;
  bool writingCut_ = false;
  bool waitForWriter_ = true;
  uint32_t lentSize_ = 0;
  const uint8_t *lentData_ = nullptr;  // unread part of the writer's block
  uint64_t processed_ = 0;
};

} // namespace selvane
