// CRC-32 against published check values and across arbitrary splits.
#include "codecs/core/Crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace selvane::core {
namespace {

// Compares the one-shot CRC with fixed answers, then checks that chaining Crc32Update over random
// pieces gives the same value as both the one-shot call and a bit-at-a-time loop written out here.
TEST(Crc32, KnownVectors) {
  struct Case {
    std::string data;
    uint32_t crc;
  };
  const Case cases[] = {
      {"", 0},
      {"a", 0xE8B7BE43},
      {"123456789", 0xCBF43926},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339},
      {std::string(32, '\0'), 0x190A55AD},
      {std::string(32, '\xFF'), 0xFF6CAB0B},
  };
  for (const Case &c : cases) EXPECT_EQ(Crc32(c.data.data(), c.data.size()), c.crc) << c.data;
}

TEST(Crc32, UpdateAcrossSplitsAndAlignments) {
  std::mt19937 rng(7);
  std::string data(5000, '\0');
  for (char &c : data) c = char(rng());
  // Reference: the plain bitwise definition.
  uint32_t v = ~0u;
  for (unsigned char c : data) {
    v ^= c;
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // goes in only for a set bit.
    for (int b = 0; b < 8; b++) v = (v >> 1) ^ (0xEDB88320u & (0u - (v & 1)));
  }
  const uint32_t expected = ~v;
  EXPECT_EQ(Crc32(data.data(), data.size()), expected);
  for (int trial = 0; trial < 200; trial++) {
    uint32_t crc = 0;
    size_t pos = 0;
    while (pos < data.size()) {
      // Pieces run from 0 to 22 bytes; an empty one must leave the running CRC as it was.
      const size_t n = std::min<size_t>(data.size() - pos, rng() % 23);
      crc = Crc32Update(crc, data.data() + pos, n);
      pos += n;
    }
    ASSERT_EQ(crc, expected);
  }
}

} // namespace
} // namespace selvane::core
