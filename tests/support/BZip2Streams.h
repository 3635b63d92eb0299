// BZip2 test streams made with libbz2, the independent encoder the decoder
// core is checked against, and the ways tests damage them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace selvane::test {

// One complete BZip2 stream ("BZh" and the level, blocks, end mark) of
// `data` at block-size level 1..9.
std::string EncodeBZip2(const std::string &data, int level = 9);
// `data` as libbz2 decodes it; throws when libbz2 refuses the stream.
std::string DecodeBZip2WithLibbz2(const std::string &packed);

// Bit offsets of the block magics in a stream, in order (the stream header
// is bits 0..31, so the first block starts at bit 32).
std::vector<uint64_t> BZip2BlockBitOffsets(const std::string &packed);
// Flips the bit at `bitOffset` (0 is the top bit of the first byte).
std::string FlipBit(std::string bytes, uint64_t bitOffset);

} // namespace selvane::test
