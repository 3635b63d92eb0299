// Hostile PPMd input: bad stream starts, truncation, flipped bits and garbage
// must end in an error or wrong output, never in a crash, an overrun or a hang.
#include <gtest/gtest.h>

#include <random>

#include "Ppmd7Encoder.h"
#include "Ppmd7TestData.h"
#include "codecs/core/Ppmd7Decoder.h"

using namespace selvane;
using namespace selvane::test;

namespace {

constexpr unsigned kOrder = 8;
constexpr uint32_t kMemory = 1u << 20;

TEST(Ppmd7RangeDecoder, AcceptsOnlyAZeroByteAndACodeBelowTheRange) {
  const struct {
    std::string start;
    bool ok;
  } cases[] = {
      {std::string("\0\0\0\0\0", 5), true},
      {std::string("\0\xFF\xFF\xFF\xFE", 5), true},
      {std::string("\0\xFF\xFF\xFF\xFF", 5), false},
      {std::string("\x01\0\0\0\0", 5), false},
      {std::string("\x80\0\0\0\0", 5), false},
  };
  for (const auto &c : cases) {
    StringByteInput in(c.start);
    core::Ppmd7RangeDecoder rc(in);
    EXPECT_EQ(rc.Init(), c.ok) << testing::PrintToString(c.start);
    EXPECT_EQ(in.position(), c.start[0] == 0 ? 5u : 1u);
  }
}

TEST(Ppmd7RangeDecoder, HighestCodeAtTheStartIsTheEscapeFromTheRoot) {
  // The root's escape owns the top slice of the first interval; the bytes
  // after the start are what the decoder shifts in after the escape.
  const Ppmd7DecodeResult r = Ppmd7DecodeAll(std::string("\0\xFF\xFF\xFF\xFE\0\0\0\0", 9), kOrder, kMemory, 10);
  EXPECT_EQ(r.status, core::kStatusOk);
  EXPECT_EQ(r.endSymbol, core::kPpmd7EndMark);
  EXPECT_TRUE(r.output.empty());
}

TEST(Ppmd7CorruptInput, TruncatedStreamYieldsACorrectPrefixThenAnError) {
  for (SampleKind kind : {SampleKind::Text, SampleKind::Binary}) {
    const std::string data = MakeSample(kind, 80000, 3);
    const std::string stream = build::Ppmd7Encode(data, kOrder, kMemory);
    for (size_t cut : {size_t{0}, size_t{1}, size_t{4}, size_t{5}, size_t{6}, stream.size() / 3, stream.size() - 2,
                       stream.size() - 1}) {
      SCOPED_TRACE(cut);
      const Ppmd7DecodeResult r = Ppmd7DecodeAll(stream.substr(0, cut), kOrder, kMemory, data.size());
      EXPECT_EQ(r.status, core::kStatusDataError);
      ASSERT_LT(r.output.size(), data.size());
      EXPECT_TRUE(data.compare(0, r.output.size(), r.output) == 0) << "bytes before the cut must be right";
    }
  }
}

TEST(Ppmd7CorruptInput, FlippedBitsNeverOverrunOrHang) {
  const std::string data = MakeSample(SampleKind::Text, 20000, 4) + MakeSample(SampleKind::Binary, 20000, 4);
  for (bool endMark : {false, true}) {
    const std::string stream = build::Ppmd7Encode(data, kOrder, kMemory, endMark);
    std::mt19937 rng(11);
    for (int trial = 0; trial < 40; trial++) {
      std::string bad = stream;
      const size_t at = 5 + rng() % (bad.size() - 5);
      bad[at] = static_cast<char>(bad[at] ^ (1u << (rng() % 8)));
      // Without an output size only the input's end or a negative symbol stop
      // decoding; the cap is far above anything the input could encode.
      const Ppmd7DecodeResult r = Ppmd7DecodeAll(bad, kOrder, kMemory, endMark ? 64 * data.size() : data.size());
      EXPECT_TRUE(r.status == core::kStatusDataError || r.status == core::kStatusOk);
      EXPECT_LT(r.output.size(), 64 * data.size());
    }
  }
}

TEST(Ppmd7CorruptInput, GarbageStreamsEndWithinBounds) {
  std::mt19937 rng(12);
  for (int trial = 0; trial < 40; trial++) {
    std::string garbage(1 + rng() % 4000, '\0');
    for (size_t i = 1; i < garbage.size(); i++) garbage[i] = static_cast<char>(rng());
    const unsigned order = 2 + rng() % 63;
    const Ppmd7DecodeResult r = Ppmd7DecodeAll(garbage, order, 1u << 16, 1u << 22);
    EXPECT_LT(r.output.size(), size_t{1} << 22) << "garbage of " << garbage.size() << " bytes decoded without end";
  }
}

} // namespace
