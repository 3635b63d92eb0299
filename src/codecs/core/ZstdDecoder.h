// Zstandard decoding of a run of frames (skippable ones skipped) from a byte
// source into a byte sink. Each frame's output is built in one buffer that
// holds the frame's window plus room for new blocks, never more than the
// frame or the expected output can fill; written bytes are handed to the
// sink straight from it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/CoreTypes.h"
#include "codecs/core/Xxh64.h"
#include "codecs/core/ZstdFrameHeader.h"
#include "codecs/core/ZstdHuffman.h"
#include "codecs/core/ZstdInput.h"
#include "codecs/core/ZstdSequences.h"

namespace selvane::core {

class ZstdDecoder {
public:
  static constexpr uint64_t kNoLimit = ~uint64_t{0};
  // The largest window (as far as the output can use it) a frame may need:
  // more than a 32-bit process can sensibly hold with room to decode into.
  static constexpr uint64_t kMaxWindow = uint64_t{1} << 29;

  ZstdDecoder() = default;
  ZstdDecoder(const ZstdDecoder &) = delete;
  ZstdDecoder &operator=(const ZstdDecoder &) = delete;
  ~ZstdDecoder();

  // Decodes frames until the input ends. With `outLimit` set, output that
  // would go beyond it is bad data; output falling short of it is left for
  // the caller to judge. `progress` may be null.
  Status Decode(ByteSource *in, ByteSink *out, uint64_t outLimit, ProgressSink *progress);

  uint64_t InProcessed() const { return input_.Processed(); }
  uint64_t OutProcessed() const { return produced_; }

private:
  Status DecodeFrame(const ZstdFrameHeader &header);
  Status PrepareBuffer(uint64_t history, uint64_t frameCap);
  Status DecodeBlock(unsigned type, size_t blockSize, size_t room, uint64_t window);
  void Compact(uint64_t window);
  // Hands the bytes up to `end` to the sink, hashing them first if asked.
  Status Flush(size_t end, bool hash);

  ZstdInput input_;
  ByteSink *sink_ = nullptr;
  ProgressSink *progress_ = nullptr;
  uint64_t outLimit_ = kNoLimit;
  uint64_t produced_ = 0;

  uint8_t *buf_ = nullptr;  // the frame's output: history, then new blocks
  size_t bufCapacity_ = 0;
  size_t pos_ = 0;          // end of the decoded bytes
  size_t flushed_ = 0;      // end of the bytes handed to the sink
  size_t historyStart_ = 0; // oldest byte of the current frame still held
  uint8_t *literals_ = nullptr;

  Xxh64 checksum_;
  HuffmanTable huffman_;
  ZstdSequences sequences_;
};

} // namespace selvane::core
