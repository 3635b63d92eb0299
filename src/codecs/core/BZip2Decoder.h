// The BZip2 stream decoder: reads a ByteSource holding one or more BZip2
// streams one after another (as parallel compressors write them), writes a
// ByteSink. The entropy stage of each block runs on the calling thread, as
// it must: where a block starts is known only once the one before it is
// decoded. The inverse Burrows-Wheeler transform and the CRC check, most of
// the work, run on worker threads for several blocks at once; output is
// written in stream order on the calling thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/core/BZip2BitReader.h"
#include "codecs/core/CoreTypes.h"

namespace selvane::core {

class BZip2BlockReader;

struct BZip2DecodeOptions {
  uint32_t numThreads = 1;            // 1: every stage on the calling thread
  uint64_t memLimit = UINT64_MAX;     // bounds the blocks held at once (at least one)
  size_t inBufSize = size_t(1) << 20;
  const uint64_t *outSize = nullptr;  // output wanted (null: all)
  // The output must end exactly at outSize and the input with the last
  // stream; without it, decoding stops at outSize and ignores bytes after a
  // stream that do not start another.
  bool finishMode = false;
};

struct BZip2DecodeResult {
  Status status = kStatusOk;  // a core status, or one passed on from the source or sink
  uint64_t inProcessed = 0;
  uint64_t outProcessed = 0;
  bool usedThreads = false;
};

class BZip2Decoder {
public:
  BZip2Decoder();
  ~BZip2Decoder();
  BZip2Decoder(const BZip2Decoder &) = delete;
  BZip2Decoder &operator=(const BZip2Decoder &) = delete;

  // Memory: each block held is five bytes per byte of the stream's block
  // size (at most 900000); one is filled while up to numThreads others
  // finish, fewer when memLimit says so.
  BZip2DecodeResult Decode(ByteSource *in, ByteSink *out, ProgressSink *progress, const BZip2DecodeOptions &options);

private:
  struct Job;
  struct Run;
  Status DecodeStreams(Run &run);

  BZip2BitReader reader_;
  std::unique_ptr<BZip2BlockReader> blockReader_;
  std::vector<std::unique_ptr<Job>> spare_;  // finished jobs, their buffers kept for the next blocks
  std::unique_ptr<uint8_t[]> outBuf_;
};

} // namespace selvane::core
