// Deflate and Deflate64 streams for tests: zlib as the independent Deflate
// encoder, a small Deflate64 encoder of our own (fixed codes, greedy matches
// over the 64 KiB window, so lengths above 258 and distances above 32 KiB
// really occur), and a bit writer for hand-made streams.
#pragma once
#include <cstdint>
#include <string>

namespace selvane::test {

// A raw Deflate stream from zlib (no zlib header), as a 7z folder packs it.
std::string DeflateWithZlib(const std::string &plain, int level = 6, int strategy = 0);
// Decodes a raw Deflate stream with zlib; false if zlib rejects it.
bool InflateWithZlib(const std::string &packed, std::string *plain);

// Writes the bits of a Deflate stream, least significant first.
class DeflateBitWriter {
public:
  void Bits(uint32_t value, unsigned count);
  // A Huffman code is sent most significant bit first.
  void Code(uint32_t code, unsigned length);
  // Fixed-code symbols; lengths and distances with their extra bits. With
  // `deflate64`, lengths above 258 use code 285 and its 16 extra bits.
  void FixedLiteral(unsigned value);
  void FixedEndOfBlock() { FixedLiteral(256); }
  void FixedLength(unsigned length, bool deflate64);
  void FixedDistance(unsigned distance);
  void FixedBlockHeader(bool final) {
    Bits(final ? 1 : 0, 1);
    Bits(1, 2);
  }
  std::string Finish();  // pads the last byte with zeros

private:
  std::string out_;
  uint32_t pending_ = 0;
  unsigned pendingBits_ = 0;
};

// Deflate64 in fixed-code blocks of at most `blockSymbols` symbols, ended by
// an empty final block.
std::string EncodeDeflate64Fixed(const std::string &plain, size_t blockSymbols = 20000);

} // namespace selvane::test
