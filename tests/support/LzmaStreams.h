// LZMA and LZMA2 test streams made with liblzma (the independent encoder the
// decoder core is checked against), and sample data of several kinds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace selvane::test {

struct LzmaStream {
  std::string props;   // the 5 property bytes
  std::string packed;  // the range-coded data
};

struct LzmaEncodeOptions {
  unsigned lc = 3, lp = 0, pb = 2;
  uint32_t dictSize = 1u << 20;
  bool endMark = true;  // without it the decoder must be told the size
  uint32_t preset = 6;
};

LzmaStream EncodeLzma(const std::string &data, const LzmaEncodeOptions &options);

// A raw LZMA2 stream: starts with a dictionary reset, ends with the 0 byte.
std::string EncodeLzma2(const std::string &data, uint32_t dictSize = 1u << 20, uint32_t preset = 6);
// The same streams with the coder properties a 7z folder stores beside them:
// LZMA1 without header (by default no end marker: the folder's unpack size
// ends it) and LZMA2 with its one dictionary property byte.
struct EncodedStream {
  std::vector<uint8_t> props;
  std::string packed;
};
EncodedStream EncodeRawLzma(const std::string &data, bool endMarker = false, uint32_t dictSize = 1 << 20);
// A lower preset encodes large inputs many times faster.
EncodedStream EncodeRawLzma2(const std::string &data, uint32_t dictSize = 1 << 20, uint32_t preset = 6);

// Joins raw LZMA2 streams into one stream of independent blocks.
std::string JoinLzma2Blocks(const std::vector<std::string> &streams);

// Deterministic sample data: mostly text-like, some structured binary, some
// incompressible runs.
std::string MixedData(size_t size, uint32_t seed);

} // namespace selvane::test
