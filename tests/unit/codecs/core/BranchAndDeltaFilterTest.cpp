// The branch converters and the Delta decoder against liblzma's encoders:
// liblzma filters machine-code-like data, and our decoders, fed in pieces the
// way the filter coder feeds them, must give back the original exactly.
#include <gtest/gtest.h>
#include <lzma.h>

#include <functional>
#include <memory>
#include <random>

#include "CodeLikeData.h"
#include "LzmaFilterOracle.h"
#include "RiscVTestEncoder.h"
#include "codecs/core/BranchConverters.h"
#include "codecs/core/DeltaDecoder.h"

using namespace selvane;
using namespace selvane::core;
using test::CodeKind;

namespace {

// One filter run: (data, size, stream position) -> bytes final.
using FilterRun = std::function<size_t(uint8_t *, size_t, uint32_t)>;

struct FilterCase {
  const char *name;
  uint64_t lzmaFilter;
  uint32_t deltaDistance;
  CodeKind kind;
  // A fresh decoder for one stream, its state captured inside.
  std::function<FilterRun()> makeDecoder;
};

void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }

FilterRun Stateless(BranchConverter convert) {
  return [convert](uint8_t *d, size_t n, uint32_t pos) { return convert(d, n, pos); };
}

FilterRun X86Decoder() {
  auto state = std::make_shared<uint32_t>(0);
  return [state](uint8_t *d, size_t n, uint32_t pos) { return DecodeBranchX86(d, n, pos, state.get()); };
}

FilterRun X86Encoder() {
  auto state = std::make_shared<uint32_t>(0);
  return [state](uint8_t *d, size_t n, uint32_t pos) { return EncodeBranchX86(d, n, pos, state.get()); };
}

FilterRun DeltaFilter(unsigned distance) {
  auto delta = std::make_shared<DeltaDecoder>();
  EXPECT_TRUE(delta->SetDistance(distance));
  return [delta](uint8_t *d, size_t n, uint32_t) {
    delta->Decode(d, n);
    return n;
  };
}

// Feeds `in` in pieces of random sizes, keeping the unconverted tail and
// presenting it again before the next piece; at the end the tail that cannot
// be converted passes unchanged.
std::vector<uint8_t> DecodeInPieces(const FilterRun &filter, const std::vector<uint8_t> &in, std::mt19937 &rng) {
  std::vector<uint8_t> out, held;
  uint32_t position = 0;
  size_t next = 0;
  for (;;) {
    // Mostly around 64 KiB and odd, sometimes tiny, so units straddle pieces.
    size_t piece = rng() % 3 == 0 ? 1 + rng() % 17 : (0x10000 - 2048 + rng() % 4096) | 1;
    piece = std::min(piece, in.size() - next);
    held.insert(held.end(), in.begin() + next, in.begin() + next + piece);
    next += piece;
    const bool last = next == in.size();
    const size_t done = filter(held.data(), held.size(), position);
    EXPECT_LE(done, held.size());
    if (done == 0 && last) break;
    out.insert(out.end(), held.begin(), held.begin() + done);
    held.erase(held.begin(), held.begin() + done);
    position += static_cast<uint32_t>(done);
  }
  out.insert(out.end(), held.begin(), held.end());
  return out;
}

class FilterRoundTrip : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterRoundTrip, RestoresLiblzmaFilteredDataFedInPieces) {
  const FilterCase &c = GetParam();
  std::mt19937 rng(0x5EED);
  for (size_t size : {size_t{0}, size_t{3}, size_t{17}, size_t{4099}, size_t{300001}}) {
    const std::vector<uint8_t> plain = test::MakeCodeLike(c.kind, size, static_cast<uint32_t>(size * 7 + 1));
    const std::vector<uint8_t> filtered = test::FilterWithLiblzma(plain, c.lzmaFilter, c.deltaDistance);
    ASSERT_EQ(filtered.size(), plain.size());
    if (size > 1000 && c.lzmaFilter != LZMA_FILTER_DELTA) {
      EXPECT_NE(filtered, plain) << "the input planted no convertible instruction";
    }
    for (int run = 0; run < 3; ++run) {
      const std::vector<uint8_t> decoded = DecodeInPieces(c.makeDecoder(), filtered, rng);
      ASSERT_EQ(decoded, plain) << c.name << ", size " << size << ", run " << run;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Core, FilterRoundTrip,
    ::testing::Values(
        FilterCase{"x86", LZMA_FILTER_X86, 0, CodeKind::kX86, X86Decoder},
        FilterCase{"ARM", LZMA_FILTER_ARM, 0, CodeKind::kArm, [] { return Stateless(DecodeBranchArm); }},
        FilterCase{"ARMT", LZMA_FILTER_ARMTHUMB, 0, CodeKind::kArmThumb,
                   [] { return Stateless(DecodeBranchArmThumb); }},
        FilterCase{"PPC", LZMA_FILTER_POWERPC, 0, CodeKind::kPowerPc, [] { return Stateless(DecodeBranchPowerPc); }},
        FilterCase{"SPARC", LZMA_FILTER_SPARC, 0, CodeKind::kSparc, [] { return Stateless(DecodeBranchSparc); }},
        FilterCase{"IA64", LZMA_FILTER_IA64, 0, CodeKind::kIa64, [] { return Stateless(DecodeBranchIa64); }},
        FilterCase{"ARM64", LZMA_FILTER_ARM64, 0, CodeKind::kArm64, [] { return Stateless(DecodeBranchArm64); }},
        FilterCase{"Delta1", LZMA_FILTER_DELTA, 1, CodeKind::kX86, [] { return DeltaFilter(1); }},
        FilterCase{"Delta2", LZMA_FILTER_DELTA, 2, CodeKind::kX86, [] { return DeltaFilter(2); }},
        FilterCase{"Delta7", LZMA_FILTER_DELTA, 7, CodeKind::kX86, [] { return DeltaFilter(7); }},
        FilterCase{"Delta100", LZMA_FILTER_DELTA, 100, CodeKind::kX86, [] { return DeltaFilter(100); }},
        FilterCase{"Delta256", LZMA_FILTER_DELTA, 256, CodeKind::kX86, [] { return DeltaFilter(256); }}),
    [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

// The build tool's direction: the same bytes as liblzma's x86 encoder, also
// on dense random opcodes where the re-conversion around an earlier opcode
// comes up often.
TEST(BranchX86, EncoderFedInPiecesMatchesLiblzma) {
  std::mt19937 rng(0xB0C);
  for (size_t size : {size_t{4}, size_t{5}, size_t{4099}, size_t{300001}}) {
    std::vector<uint8_t> random(size);
    for (uint8_t &b : random) b = rng() % 4 == 0 ? static_cast<uint8_t>(0xE8 | (rng() & 1)) : static_cast<uint8_t>(rng() % 3 == 0 ? 0xFF * (rng() & 1) : rng());
    for (const std::vector<uint8_t> &plain : {test::MakeCodeLike(CodeKind::kX86, size, 3), random}) {
      const std::vector<uint8_t> expected = test::FilterWithLiblzma(plain, LZMA_FILTER_X86);
      ASSERT_EQ(DecodeInPieces(X86Encoder(), plain, rng), expected) << "size " << size;
      ASSERT_EQ(DecodeInPieces(X86Decoder(), expected, rng), plain) << "size " << size;
    }
  }
}

TEST(BranchX86, ConvertsNothingUnderFiveBytesAndAWholeCallAtFive) {
  uint32_t state = 0;
  uint8_t four[] = {0xE8, 0, 0, 0};
  EXPECT_EQ(DecodeBranchX86(four, sizeof(four), 0, &state), 0u);

  // Absolute target 0 at position 0 is the displacement -5 of a call to 0.
  uint8_t call[] = {0xE8, 0, 0, 0, 0};
  EXPECT_EQ(DecodeBranchX86(call, sizeof(call), 0, &state), 5u);
  const uint8_t expected[] = {0xE8, 0xFB, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::vector<uint8_t>(call, call + 5), std::vector<uint8_t>(expected, expected + 5));
}

TEST(BranchConverters, LeaveTheTailShorterThanOneUnit) {
  struct Case { BranchConverter convert; size_t size; size_t final; } cases[] = {
      {DecodeBranchArm, 11, 8},       {DecodeBranchPowerPc, 3, 0}, {DecodeBranchSparc, 9, 8},
      {DecodeBranchIa64, 15, 0},      {DecodeBranchIa64, 33, 32},  {DecodeBranchArmThumb, 3, 0},
      {DecodeBranchArmThumb, 7, 4},   {DecodeBranchArm64, 11, 8},  {DecodeBranchRiscV, 7, 0},
      {DecodeBranchRiscV, 9, 2},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> zeros(c.size);
    EXPECT_EQ(c.convert(zeros.data(), zeros.size(), 0), c.final) << "size " << c.size;
  }
}

// No independent RISC-V encoder exists here: our own encoder's output, fed
// in pieces, must come back exactly, from several start positions.
TEST(BranchRiscV, RestoresEncodedCodeFedInPieces) {
  std::mt19937 rng(0x715C);
  for (size_t size : {size_t{0}, size_t{7}, size_t{8}, size_t{4099}, size_t{300001}}) {
    for (uint32_t start : {0u, 0x1000u, 0xFFFFFFF0u}) {
      const std::vector<uint8_t> plain = test::MakeCodeLike(CodeKind::kRiscV, size, static_cast<uint32_t>(size + start));
      std::vector<uint8_t> encoded = plain;
      const size_t done = test::EncodeBranchRiscV(encoded.data(), encoded.size(), start);
      EXPECT_LE(done, encoded.size());
      if (size > 1000) {
        EXPECT_NE(encoded, plain) << "the input planted no convertible instruction";
      }
      const FilterRun decoder = [](uint8_t *d, size_t n, uint32_t pos) { return DecodeBranchRiscV(d, n, pos); };
      const FilterRun shifted = [&](uint8_t *d, size_t n, uint32_t pos) { return decoder(d, n, pos + start); };
      ASSERT_EQ(DecodeInPieces(shifted, encoded, rng), plain) << "size " << size << ", start " << start;
    }
  }
}

// Hand-assembled instructions and their filtered form.
TEST(BranchRiscV, DecodesHandAssembledCallsAndAddressPairs) {
  struct Case {
    const char *name;
    uint32_t position;
    std::vector<uint8_t> filtered, plain;
  } cases[] = {
      // jal ra, +0x800 at 0x1000: target 0x1800, bits 9-16 in byte 2.
      {"jal ra", 0x1000, {0xEF, 0x00, 0x0C, 0x00, 0, 0, 0, 0}, {0xEF, 0x00, 0x10, 0x00, 0, 0, 0, 0}},
      // jal x3 is no call: left alone.
      {"jal gp", 0x1000, {0xEF, 0x01, 0x0C, 0x00, 0, 0, 0, 0}, {0xEF, 0x01, 0x0C, 0x00, 0, 0, 0, 0}},
      // auipc a0, 1; addi a0, a0, 0x234 at 0x2000: address 0x3234, big-endian.
      {"auipc+addi", 0x2000, {0x17, 0x31, 0x51, 0x50, 0x00, 0x00, 0x32, 0x34},
       {0x17, 0x15, 0x00, 0x00, 0x13, 0x05, 0x45, 0x23}},
      // auipc a0, 2; addi a0, a0, -4 at 0: address 0x1FFC; AUIPC's part rounds up.
      {"auipc+addi negative", 0, {0x17, 0x31, 0x51, 0x50, 0x00, 0x00, 0x1F, 0xFC},
       {0x17, 0x25, 0x00, 0x00, 0x13, 0x05, 0xC5, 0xFF}},
      // A plain auipc sp that looks like a converted pair was disguised as a
      // pair with rd = its bits 27-31; decoding swaps it back.
      {"auipc look-alike", 0x40, {0x97, 0x50, 0x34, 0x12, 0x03, 0x80, 0x80, 0x67},
       {0x17, 0x31, 0x00, 0x08, 0x78, 0x56, 0x34, 0x12}},
      // auipc a0 followed by an instruction that does not read a0: unchanged.
      {"auipc alone", 0x2000, {0x17, 0x15, 0x00, 0x00, 0x13, 0x05, 0x46, 0x23},
       {0x17, 0x15, 0x00, 0x00, 0x13, 0x05, 0x46, 0x23}},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> data = c.filtered;
    DecodeBranchRiscV(data.data(), data.size(), c.position);
    EXPECT_EQ(data, c.plain) << c.name;
    std::vector<uint8_t> again = c.plain;
    test::EncodeBranchRiscV(again.data(), again.size(), c.position);
    EXPECT_EQ(again, c.filtered) << c.name << " (test encoder)";
  }
}

TEST(DeltaDecoder, CarriesHistoryAcrossCallsAndRejectsBadDistances) {
  DeltaDecoder delta;
  EXPECT_FALSE(delta.SetDistance(0));
  EXPECT_FALSE(delta.SetDistance(257));
  EXPECT_EQ(delta.Distance(), 1u);
  uint8_t first[] = {1, 1, 1};
  delta.Decode(first, 3);
  EXPECT_EQ(std::vector<uint8_t>(first, first + 3), (std::vector<uint8_t>{1, 2, 3}));
  uint8_t second[] = {1, 0xFF};
  delta.Decode(second, 2);
  EXPECT_EQ(std::vector<uint8_t>(second, second + 2), (std::vector<uint8_t>{4, 3}));
  delta.Reset();
  uint8_t third[] = {5};
  delta.Decode(third, 1);
  EXPECT_EQ(third[0], 5);
}

} // namespace
