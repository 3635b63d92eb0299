// BZip2 blocks written field by field, so that each field the format limits
// can be set just inside and just outside its range: the start pointer, the
// table count, the selectors, the code lengths and their Kraft sum, the
// symbol map and the block size. libbz2 never writes the bad ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreByteStreams.h"
#include "codecs/core/BZip2Crc.h"
#include "codecs/core/BZip2Decoder.h"

namespace selvane::core {
namespace {

class BitWriter {
public:
  void Put(uint64_t value, unsigned bits) {
    for (unsigned i = bits; i-- > 0;) {
      if (fill_ == 0) bytes.push_back(0);
      bytes.back() = char(bytes.back() | ((value >> i) & 1) << (7 - fill_));
      fill_ = (fill_ + 1) % 8;
    }
  }
  std::string bytes;

private:
  unsigned fill_ = 0;
};

// The fields of one block over the bytes 'a' and 'b'. With two symbols in
// use there are four codes (RUNA, RUNB, position 1, end of block); the
// default tables give each a 2-bit code. "ab" transforms to "ba" with start
// pointer 0, and move-to-front makes that position 1 twice.
struct BlockFields {
  char level = '1';
  uint32_t origPtr = 0;
  bool randomised = false;
  std::vector<uint8_t> symbolsInUse = {'a', 'b'};
  unsigned tables = 2;
  std::vector<unsigned> selectorPositions = {0};  // move-to-front positions, written in unary
  std::vector<std::vector<int>> lengths = {{2, 2, 2, 2}, {2, 2, 2, 2}};
  std::vector<unsigned> symbols = {2, 2, 3};  // coded with table 0's 2-bit codes
  std::string output = "ab";                  // for the block CRC
  int lengthStart = -1;                       // start of table 0's lengths if not its first length
};

std::string Stream(const BlockFields &f) {
  BitWriter w;
  w.Put(0x425A68, 24);
  w.Put(uint8_t(f.level), 8);
  w.Put(0x314159265359, 48);
  const uint32_t crc = BZip2Crc(reinterpret_cast<const uint8_t *>(f.output.data()), f.output.size());
  w.Put(crc, 32);
  w.Put(f.randomised, 1);
  w.Put(f.origPtr, 24);
  uint32_t ranges = 0;
  for (uint8_t b : f.symbolsInUse) ranges |= 0x8000u >> (b / 16);
  w.Put(ranges, 16);
  for (unsigned r = 0; r < 16; r++) {
    if (!(ranges & (0x8000u >> r))) continue;
    uint32_t values = 0;
    for (uint8_t b : f.symbolsInUse)
      if (b / 16 == r) values |= 0x8000u >> (b % 16);
    w.Put(values, 16);
  }
  w.Put(f.tables, 3);
  w.Put(f.selectorPositions.size(), 15);
  for (unsigned p : f.selectorPositions) {
    for (unsigned i = 0; i < p; i++) w.Put(1, 1);
    w.Put(0, 1);
  }
  for (size_t t = 0; t < f.lengths.size(); t++) {
    int len = t == 0 && f.lengthStart >= 0 ? f.lengthStart : f.lengths[t][0];
    w.Put(unsigned(len), 5);
    for (int target : f.lengths[t]) {
      for (; len < target; len++) w.Put(2, 2);
      for (; len > target; len--) w.Put(3, 2);
      w.Put(0, 1);
    }
  }
  for (unsigned s : f.symbols) w.Put(s, 2);
  w.Put(0x177245385090, 48);
  w.Put(BZip2CombineCrc(0, crc), 32);
  return w.bytes;
}

struct Result {
  Status status;
  std::string out;
};

Result Decode(const std::string &stream) {
  test::StringByteSource in(stream);
  test::StringByteSink out;
  BZip2Decoder dec;
  BZip2DecodeOptions o;
  o.finishMode = true;
  return {dec.Decode(&in, &out, nullptr, o).status, out.out};
}

TEST(BZip2BlockFields, EachFieldOutsideItsRangeIsADataError) {
  struct Case {
    const char *name;
    void (*change)(BlockFields &);
    Status status;
  };
  const Case cases[] = {
      {"the block as it should be", [](BlockFields &) {}, kStatusOk},
      {"start pointer at the last byte", [](BlockFields &f) { f.origPtr = 1, f.output = "ba"; }, kStatusOk},
      {"start pointer past the block", [](BlockFields &f) { f.origPtr = 2; }, kStatusDataError},
      {"start pointer far out", [](BlockFields &f) { f.origPtr = 0xFFFFFF; }, kStatusDataError},
      {"randomised", [](BlockFields &f) { f.randomised = true; }, kStatusUnsupported},
      {"no symbols in use", [](BlockFields &f) { f.symbolsInUse.clear(); }, kStatusDataError},
      {"one table", [](BlockFields &f) { f.tables = 1, f.lengths.resize(1); }, kStatusDataError},
      {"seven tables", [](BlockFields &f) { f.tables = 7, f.lengths.resize(7, {2, 2, 2, 2}); }, kStatusDataError},
      {"no selectors", [](BlockFields &f) { f.selectorPositions.clear(); }, kStatusDataError},
      {"selector past the tables", [](BlockFields &f) { f.selectorPositions = {2}; }, kStatusDataError},
      {"second selector moves table 1 up", [](BlockFields &f) { f.selectorPositions = {0, 1}; }, kStatusOk},
      {"length start 0", [](BlockFields &f) { f.lengthStart = 0; }, kStatusDataError},
      {"length walks to 21", [](BlockFields &f) { f.lengths[0] = {2, 21, 2, 2}; }, kStatusDataError},
      {"length walks to 0", [](BlockFields &f) { f.lengths[0] = {1, 0, 2, 2}; }, kStatusDataError},
      {"too many short codes", [](BlockFields &f) { f.lengths[1] = {1, 1, 2, 2}; }, kStatusDataError},
      {"unused codes left over", [](BlockFields &f) { f.lengths[1] = {2, 3, 3, 3}; }, kStatusOk},
      {"an unused code is read",
       [](BlockFields &f) {
         f.lengths[0] = {3, 3, 2, 2};  // codes 100, 101, 00, 01: nothing starts with 11
         f.symbols = {0, 0, 3};        // position 1 (00) twice, then 11
       },
       kStatusDataError},
      {"more symbol groups than selectors",
       [](BlockFields &f) {
         f.symbols.assign(60, 2);  // a group is 50 symbols
         f.symbols.push_back(3);
       },
       kStatusDataError},
      {"wrong block CRC", [](BlockFields &f) { f.output = "ab "; }, kStatusChecksumError},
  };
  for (const Case &c : cases) {
    BlockFields f;
    c.change(f);
    const Result r = Decode(Stream(f));
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out, c.status == kStatusOk ? f.output : "") << c.name;
  }
}

TEST(BZip2BlockFields, RunsLongerThanTheBlockSizeAreRefused) {
  // RUNA and RUNB digits: k RUNBs make a run of 2^(k+1) - 2. Level 1 holds
  // 100000 bytes; 16 RUNBs ask for 131070 'a's. After the last step each
  // four 'a's take the fifth as a count of 97 more: 101 bytes per five.
  BlockFields f;
  f.symbols.assign(16, 1);
  f.symbols.push_back(3);
  f.output = std::string(131070 / 5 * 101, 'a');
  EXPECT_EQ(Decode(Stream(f)).status, kStatusDataError);
  f.level = '2';  // 200000 bytes hold it
  const Result r = Decode(Stream(f));
  EXPECT_EQ(r.status, kStatusOk);
  EXPECT_TRUE(r.out == f.output);
}

} // namespace
} // namespace selvane::core
