// libbz2 round trips and bit-level damage for the BZip2 tests.
#include "BZip2Streams.h"

#include <bzlib.h>

#include <stdexcept>

namespace selvane::test {

std::string EncodeBZip2(const std::string &data, int level) {
  // The worst case of the format: a little over the input size.
  unsigned int size = static_cast<unsigned int>(data.size() + data.size() / 100 + 1024);
  // The size variable goes in as the buffer's capacity and comes back as the real length, to which
  // the string is then cut. For 1000 input bytes the capacity is 1000 + 10 + 1024 = 2034.
  std::string out(size, '\0');
  const int ret = BZ2_bzBuffToBuffCompress(&out[0], &size, const_cast<char *>(data.data()),
                                           static_cast<unsigned int>(data.size()), level, 0, 0);
  if (ret != BZ_OK) throw std::runtime_error("libbz2 could not encode: " + std::to_string(ret));
  out.resize(size);
  return out;
}

std::string DecodeBZip2WithLibbz2(const std::string &packed) {
  bz_stream strm{};
  if (BZ2_bzDecompressInit(&strm, 0, 0) != BZ_OK) throw std::runtime_error("libbz2 init");
  std::string out;
  char buf[1 << 16];
  strm.next_in = const_cast<char *>(packed.data());
  strm.avail_in = static_cast<unsigned int>(packed.size());
  int ret;
  // Goes on while input remains or the buffer came back full, since more output may be waiting. A
  // truncated stream leaves the loop with BZ_OK and is refused below; bytes after the first
  // stream's end are not read.
  do {
    strm.next_out = buf;
    strm.avail_out = sizeof buf;
    ret = BZ2_bzDecompress(&strm);
    out.append(buf, sizeof buf - strm.avail_out);
  } while (ret == BZ_OK && (strm.avail_in != 0 || strm.avail_out == 0));
  BZ2_bzDecompressEnd(&strm);
  if (ret != BZ_STREAM_END) throw std::runtime_error("libbz2 refused the stream: " + std::to_string(ret));
  return out;
}

// Blocks need not start on a byte boundary, so a 48-bit window slides bit by bit. The first block,
// at bit 32, is found when bit 79 enters.
std::vector<uint64_t> BZip2BlockBitOffsets(const std::string &packed) {
  constexpr uint64_t kBlockMagic = 0x314159265359;
  std::vector<uint64_t> offsets;
  uint64_t window = 0;
  for (uint64_t bit = 0; bit < packed.size() * 8; bit++) {
    window = (window << 1 | ((uint8_t(packed[bit / 8]) >> (7 - bit % 8)) & 1)) & 0xFFFFFFFFFFFF;
    if (bit >= 47 && window == kBlockMagic) offsets.push_back(bit - 47);
  }
  return offsets;
}

std::string FlipBit(std::string bytes, uint64_t bitOffset) {
  // Bit 10 is mask 0x20 in byte 1. The offset must lie inside the string.
  bytes[bitOffset / 8] = char(bytes[bitOffset / 8] ^ (0x80 >> (bitOffset % 8)));
  return bytes;
}

} // namespace selvane::test
