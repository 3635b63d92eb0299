// Shared helpers of the PPMd tests: deterministic sample data and a whole-
// stream decode through the core's model and range decoder.
#pragma once
#include <cstdint>
#include <string>

#include "codecs/core/CoreTypes.h"

namespace selvane::test {

enum class SampleKind { Text, Binary, Random };
// `size` bytes of the kind, the same for the same seed.
std::string MakeSample(SampleKind kind, size_t size, uint32_t seed = 1);

// ByteInput over a byte string; past its end it returns 0 and raises `exhausted`.
class StringByteInput : public core::ByteInput {
public:
  explicit StringByteInput(const std::string &data) : data_(data) {}
  uint8_t ReadByte() override {
    if (pos_ < data_.size()) return static_cast<uint8_t>(data_[pos_++]);
    exhausted = true;
    return 0;
  }
  size_t position() const { return pos_; }
  bool exhausted = false;

private:
  const std::string &data_;
  size_t pos_ = 0;
};

struct Ppmd7DecodeResult {
  int status = core::kStatusOk;  // DataError for a bad start, an error symbol or missing input
  int endSymbol = 0;             // the negative symbol decoding stopped at, if any
  bool finishedOk = false;       // the range decoder's code ended at zero
  std::string output;
};

// Decodes at most `maxOutput` bytes of `stream` in blocks of `blockSize`.
Ppmd7DecodeResult Ppmd7DecodeAll(const std::string &stream, unsigned order, uint32_t memorySize,
                                 size_t maxOutput, size_t blockSize = 1 << 16);

} // namespace selvane::test
