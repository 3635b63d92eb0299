// The LZMA2 stream decoder: reads a ByteSource, writes a ByteSink, and decodes
// blocks that start with a dictionary reset on several threads at once,
// writing their output strictly in stream order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/core/CoreTypes.h"
#include "codecs/core/Lzma2Decoder.h"

namespace selvane::core {

struct Lzma2DecoderProps {
  size_t inBufSize_ST = 1u << 20;  // single thread: bytes per read
  size_t outStep_ST = 1u << 20;    // single thread: most bytes decoded between writes
  uint32_t numThreads = 1;
  size_t inBufSize_MT = 1u << 18;          // multi thread: bytes per read
  uint64_t outBlockMax = 0x10000000;       // largest block output held in memory
  uint64_t inBlockMax = 0x11000000;        // largest block input held in memory
};

struct Lzma2DecodeResult {
  Status status = kStatusOk;
  uint64_t inProcessed = 0;
  uint64_t outProcessed = 0;
  bool isMt = false;  // some blocks were decoded on worker threads
};

class Lzma2MtDecoder {
public:
  // Decodes one stream. `outSize` (may be null) bounds the output; with
  // `finishMode` the stream must end (end byte) exactly there. kStatusOk means
  // the end byte was read or the output size was reached; kStatusInputEof that
  // the input ended first.
  Lzma2DecodeResult Decode(uint8_t prop, const Lzma2DecoderProps &props, ByteSink *out,
                           const uint64_t *outSize, bool finishMode, ByteSource *in,
                           ProgressSink *progress);

private:
  struct Run;
  Lzma2DecodeResult DecodeSingle(Run &run, ByteSource *in);
  Lzma2DecodeResult DecodeMulti(Run &run, ByteSource *in);

  Lzma2Decoder single_;
  std::vector<uint8_t> inBuf_;
};

} // namespace selvane::core
