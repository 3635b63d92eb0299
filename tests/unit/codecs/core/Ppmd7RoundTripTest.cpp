// Round trips through the test encoder and the core decoder: orders, memory
// sizes, data kinds, block boundaries, model restarts and model reuse.
#include <gtest/gtest.h>

#include <memory>

#include "Ppmd7Encoder.h"
#include "Ppmd7TestData.h"
#include "codecs/core/Ppmd7Decoder.h"

using namespace selvane;
using namespace selvane::test;

namespace {

constexpr uint32_t kMiB = 1u << 20;

struct RoundTripCase {
  const char *name;
  SampleKind kind;
  size_t size;
  unsigned order;
  uint32_t memory;
  bool endMark;
};

// Small memories against long inputs force restarts: the text area is an
// eighth of the memory, and random data grows the tree fastest.
const RoundTripCase kRoundTrips[] = {
    {"empty", SampleKind::Text, 0, 6, kMiB, true},
    {"one_byte", SampleKind::Binary, 1, 2, kMiB, false},
    {"text_order2", SampleKind::Text, 100003, 2, kMiB, true},
    {"text_order6", SampleKind::Text, 65536, 6, 16 * kMiB, false},
    {"binary_order6_odd", SampleKind::Binary, 65535, 6, 4 * kMiB, true},
    {"random_order16", SampleKind::Random, 65537, 16, 8 * kMiB, false},
    {"text_order32_1MiB", SampleKind::Text, kMiB + 1, 32, 32 * kMiB, true},
    {"binary_order64", SampleKind::Binary, 300001, 64, 64 * kMiB, false},
    {"text_order64_256MiB", SampleKind::Text, 20000, 64, 256 * kMiB, true},
    {"random_restarts", SampleKind::Random, 400001, 6, 256 * 1024, true},
    {"text_restarts_order64", SampleKind::Text, 600000, 64, kMiB, false},
    {"binary_restarts_min_memory", SampleKind::Binary, 50000, 4, 1u << 11, true},
    {"text_restarts_odd_memory", SampleKind::Text, 200000, 16, 100003, false},
};

class Ppmd7RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(Ppmd7RoundTrip, DecoderReproducesInput) {
  const RoundTripCase &c = GetParam();
  const std::string data = MakeSample(c.kind, c.size, c.order);
  const std::string stream = build::Ppmd7Encode(data, c.order, c.memory, c.endMark);
  ASSERT_GE(stream.size(), 5u);
  EXPECT_EQ(stream[0], '\0');
  // With an end mark, ask for more than there is: decoding must stop at it.
  // Blocks of 64 KiB - 3 put block ends at odd places in the output.
  const size_t ask = c.endMark ? c.size + 100 : c.size;
  const Ppmd7DecodeResult r = Ppmd7DecodeAll(stream, c.order, c.memory, ask, 65536 - 3);
  EXPECT_EQ(r.status, core::kStatusOk);
  EXPECT_EQ(r.endSymbol, c.endMark ? core::kPpmd7EndMark : 0);
  EXPECT_TRUE(r.finishedOk);
  ASSERT_EQ(r.output.size(), data.size());
  EXPECT_TRUE(r.output == data) << "decoded bytes differ";
}

INSTANTIATE_TEST_SUITE_P(Ppmd7, Ppmd7RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Ppmd7Model, SmallMemoryChangesTheCodingOnlyAfterItRunsOut) {
  // The same data with ample and with scarce memory: identical until the
  // scarce model restarts, different after that.
  const std::string data = MakeSample(SampleKind::Random, 50000, 9);
  const std::string ample = build::Ppmd7Encode(data, 6, 64 * kMiB);
  const std::string scarce = build::Ppmd7Encode(data, 6, 1u << 16);
  EXPECT_EQ(ample.substr(0, 1000), scarce.substr(0, 1000));
  EXPECT_NE(ample, scarce);
}

TEST(Ppmd7Model, OneModelServesStreamAfterStreamAndResizes) {
  auto model = std::make_unique<core::Ppmd7Model>();
  const struct {
    SampleKind kind;
    unsigned order;
    uint32_t memory;
  } streams[] = {{SampleKind::Text, 6, kMiB}, {SampleKind::Random, 3, kMiB}, {SampleKind::Binary, 64, 2 * kMiB},
                 {SampleKind::Text, 2, 2 * kMiB}};
  for (const auto &s : streams) {
    const std::string data = MakeSample(s.kind, 60000, s.order);
    const std::string stream = build::Ppmd7Encode(data, s.order, s.memory);
    ASSERT_EQ(model->Allocate(s.memory), core::kStatusOk);
    EXPECT_EQ(model->MemorySize(), s.memory);
    StringByteInput in(stream);
    core::Ppmd7RangeDecoder rc(in);
    ASSERT_TRUE(rc.Init());
    ASSERT_EQ(model->Init(s.order), core::kStatusOk);
    std::string out(data.size(), '\0');
    int end = 0;
    EXPECT_EQ(core::Ppmd7DecodeBlock(*model, rc, reinterpret_cast<uint8_t *>(&out[0]), out.size(), in.exhausted, &end),
              data.size());
    EXPECT_FALSE(in.exhausted);
    EXPECT_TRUE(out == data);
  }
}

TEST(Ppmd7Model, OrderAndMemorySizeLimits) {
  core::Ppmd7Model model;
  EXPECT_EQ(model.Init(6), core::kStatusBadParameter);
  EXPECT_EQ(model.Allocate(2047), core::kStatusUnsupported);
  EXPECT_EQ(model.Allocate(0xFFFFFFFFu - 12 * 3 + 1), core::kStatusUnsupported);
  EXPECT_FALSE(model.IsAllocated());
  EXPECT_EQ(model.Allocate(2048), core::kStatusOk);
  for (unsigned order : {0u, 1u, 65u, 255u}) EXPECT_EQ(model.Init(order), core::kStatusUnsupported) << order;
  for (unsigned order : {2u, 64u}) EXPECT_EQ(model.Init(order), core::kStatusOk) << order;
  // The largest size is reserved, not touched: either the machine has the
  // address space or the model reports that it cannot be had.
  const int largest = model.Allocate(0xFFFFFFFFu - 12 * 3);
  EXPECT_TRUE(largest == core::kStatusOk || largest == core::kStatusOutOfMemory) << largest;
  EXPECT_EQ(model.IsAllocated(), largest == core::kStatusOk);
}

} // namespace
