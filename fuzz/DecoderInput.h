// The layout of a decoder fuzz target's input, shared by the targets that
// read it and the seed maker that writes it:
//   flags (1) | property count (1) | properties | output size (LE32) | stream
// An output size of 0xFFFFFFFF means "unknown". The flag bits choose how the
// coder is driven, so that the fuzzer explores those choices too.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvane::fuzz {

enum DecoderFlag : uint8_t {
  kFlagFinishMode = 1,   // the stream must end exactly at the output size
  kFlagGiveInSize = 2,   // the coder is told the stream's size
  kFlagShortReads = 4,   // reads deliver at most 7 bytes
  kFlagSmallBuffers = 8, // coders with buffer sizes get tiny ones
  kFlagThreads = 16,     // coders with threads get two
};

constexpr uint32_t kUnknownSize = 0xFFFFFFFF;

struct DecoderInput {
  uint8_t flags = 0;
  std::vector<uint8_t> props;
  std::optional<uint64_t> outSize;
  const uint8_t *stream = nullptr;
  size_t streamSize = 0;

  bool Has(DecoderFlag flag) const { return (flags & flag) != 0; }

  // Null when the input is too short for its header.
  static std::optional<DecoderInput> Parse(const uint8_t *data, size_t size) {
    if (size < 2 || size - 2 < size_t{data[1]} + 4) return std::nullopt;
    DecoderInput in;
    in.flags = data[0];
    in.props.assign(data + 2, data + 2 + data[1]);
    const uint8_t *s = data + 2 + data[1];
    const uint32_t outSize = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
    if (outSize != kUnknownSize) in.outSize = outSize;
    in.stream = s + 4;
    in.streamSize = size - 2 - data[1] - 4;
    return in;
  }

  static std::string Format(uint8_t flags, const std::vector<uint8_t> &props, uint32_t outSize,
                            const std::string &stream) {
    std::string out;
    out += char(flags);
    out += char(props.size());
    out.append(props.begin(), props.end());
    for (int i = 0; i < 4; ++i) out += char(outSize >> (8 * i));
    return out + stream;
  }
};

} // namespace selvane::fuzz
