// The 7z header primitives: numbers, counts, bit and defined vectors.
#include <gtest/gtest.h>

#include "TestArchive.h"
#include "archive/7z/HeaderByteStream.h"
#include "archive/7z/InArchiveException.h"

using namespace selvane;
using namespace selvane::NArchive::N7z;

namespace {

// The stream reads the caller's string in place: keep it alive.
HeaderByteStream Over(const std::string &bytes) {
  return HeaderByteStream(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

// The bytes are a std::string so that encodings containing zero bytes keep their full length.
struct NumberCase {
  std::string bytes;
  uint64_t value;
};

// The leading one bits of the first byte count the extra bytes, which are little-endian; the bits
// left over in the first byte go on top. C1 02 03 has two leading ones, so the extra bytes give
// 0x0302 and the remaining 1 makes it 0x010302. Longer forms than necessary are accepted too: E0
// 01 00 00 is 1.
TEST(HeaderNumber, DecodesEveryLengthForm) {
  const NumberCase cases[] = {
      {std::string("\x00", 1), 0},
      {"\x7F", 0x7F},
      {"\x80\x80", 0x80},
      {"\xBF\xFF", 0x3FFF},
      {std::string("\xC0\x00\x40", 3), 0x4000},
      {"\xC1\x02\x03", 0x010302},
      {std::string("\xE0\x01\x00\x00", 4), 1},
      {"\xFE\x01\x02\x03\x04\x05\x06\x07", 0x07060504030201},
      {"\xFF\x01\x02\x03\x04\x05\x06\x07\x08", 0x0807060504030201},
      {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", UINT64_MAX},
  };
  for (const NumberCase &c : cases) {
    // The bytes added behind the number show through the position check that reading stops exactly
    // at its end.
    const std::string bytes = c.bytes + "tail";
    HeaderByteStream s = Over(bytes);
    EXPECT_EQ(s.ReadNumber(), c.value) << c.bytes.size();
    EXPECT_EQ(s.Position(), c.bytes.size());
  }
}

TEST(HeaderNumber, WriterEncodingRoundTripsAtEveryBoundary) {
  for (int bits = 0; bits <= 64; bits++) {
    for (uint64_t delta : {uint64_t(0), uint64_t(1)}) {
      // Tests both sides of each power of two; 7 bits gives 128 and 127, where the encoding grows
      // from one byte to two. Shifting a 64-bit value by 64 is undefined, so the top step uses the
      // two largest values instead.
      const uint64_t v = bits == 64 ? UINT64_MAX - delta : (uint64_t{1} << bits) - delta;
      const std::string enc = test::EncodeNumber(v);
      HeaderByteStream s = Over(enc);
      EXPECT_EQ(s.ReadNumber(), v);
      EXPECT_EQ(s.Remaining(), 0u);
    }
  }
}

TEST(HeaderNumber, RunningPastTheDataIsAHeadersError) {
  // Apart from the empty input, each first byte promises more bytes than follow: FF needs eight
  // and gets seven.
  for (const std::string bytes : {"", "\x80", "\xC0\x01", "\xFF\x01\x02\x03\x04\x05\x06\x07"}) {
    HeaderByteStream s = Over(bytes);
    EXPECT_THROW(s.ReadNumber(), CInArchiveException);
  }
}

TEST(HeaderNumber, CountAboveLimitIsUnsupported) {
  // The two values lie on either side of the limit. The larger one is a well-formed number, so it
  // raises the unsupported exception and not the headers one.
  const std::string limit = test::EncodeNumber(0x7FFFFFFF), above = test::EncodeNumber(0x80000000);
  HeaderByteStream ok = Over(limit);
  EXPECT_EQ(ok.ReadCount(), 0x7FFFFFFFu);
  HeaderByteStream big = Over(above);
  EXPECT_THROW(big.ReadCount(), CUnsupportedFeatureException);
}

TEST(HeaderVectors, BitVectorOfNineItemsTakesTwoBytes) {
  // Bits are taken from the highest down: A0 gives items 0 and 2, and the top bit of 80 gives item
  // 8. The third byte must stay unread.
  const std::string bytes = "\xA0\x80\x55";
  HeaderByteStream s = Over(bytes);
  const std::vector<bool> bits = s.ReadBitVector(9);
  EXPECT_EQ(s.Position(), 2u);
  const std::vector<bool> expected = {true, false, true, false, false, false, false, false, true};
  EXPECT_EQ(bits, expected);
}

TEST(HeaderVectors, DefinedVectorAllDefinedHasNoBits) {
  // A first byte of 1 means all items are defined, so the FF behind it isn't consumed. A first
  // byte of 0 is followed by bits, and 40 sets only item 1.
  const std::string all = "\x01\xFF", some("\x00\x40", 2);
  HeaderByteStream s = Over(all);
  const DefinedVector v = s.ReadDefinedVector(1000);
  EXPECT_EQ(s.Position(), 1u);
  EXPECT_TRUE(v.IsDefined(999));
  EXPECT_EQ(v.CountDefined(1000), 1000u);

  HeaderByteStream t = Over(some);
  const DefinedVector w = t.ReadDefinedVector(3);
  EXPECT_FALSE(w.IsDefined(0));
  EXPECT_TRUE(w.IsDefined(1));
  EXPECT_EQ(w.CountDefined(3), 1u);
}

TEST(HeaderVectors, HugeVectorIsRefusedBeforeAllocation) {
  const std::string bytes("\x00\x01\x02", 3);
  HeaderByteStream s = Over(bytes);
  // This many bits would take 2^28 bytes and only three are there. The length is checked before
  // anything is read, so the position doesn't move.
  EXPECT_THROW(s.ReadBitVector(size_t{0x7FFFFFFF}), CInArchiveException);
  EXPECT_EQ(s.Position(), 0u);
}

TEST(HeaderVectors, SkipBeyondDataIsAHeadersError) {
  const std::string bytes = "abc";
  HeaderByteStream s = Over(bytes);
  // The largest value would wrap around if it were added to the position, and 4 is just one byte
  // too many. Neither failure may move the position, or the skip of 3 below would not fit.
  EXPECT_THROW(s.SkipBytes(UINT64_MAX), CInArchiveException);
  EXPECT_THROW(s.SkipBytes(4), CInArchiveException);
  s.SkipBytes(3);
  EXPECT_EQ(s.Remaining(), 0u);
}

} // namespace
