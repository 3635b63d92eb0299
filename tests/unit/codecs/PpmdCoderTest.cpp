// The PPMd coder: property checks, the ways a stream ends (end mark, output
// size, input running out), blocks larger than the output buffer, and a
// model that cannot be allocated.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "CoderRuns.h"
#include "LzmaStreams.h"
#include "Ppmd7Encoder.h"
#include "codecs/PpmdCoder.h"

using namespace selvane;
using namespace selvane::test;

namespace {

constexpr unsigned kOrder = 6;
constexpr uint32_t kMemSize = 1u << 22;
// Larger than the 1 MiB output block, so the block loop and progress run.
constexpr size_t kSize = 0x100000 + 54321;

Bytes Props(unsigned order, uint32_t memSize) {
  return {static_cast<uint8_t>(order), static_cast<uint8_t>(memSize), static_cast<uint8_t>(memSize >> 8),
          static_cast<uint8_t>(memSize >> 16), static_cast<uint8_t>(memSize >> 24)};
}

struct Encoded {
  Bytes plain, withMark, withoutMark;
};

const Encoded &Streams() {
  static const Encoded e = [] {
    const std::string data = MixedData(kSize, 5);
    return Encoded{ToBytes(data), ToBytes(build::Ppmd7Encode(data, kOrder, kMemSize, true)),
                   ToBytes(build::Ppmd7Encode(data, kOrder, kMemSize, false))};
  }();
  return e;
}

CMyComPtr<NCompress::NPpmd::CDecoder> MakeDecoder() {
  auto decoder = MakeObject<NCompress::NPpmd::CDecoder>();
  const Bytes props = Props(kOrder, kMemSize);
  EXPECT_EQ(decoder->SetDecoderProperties2(props.data(), 5), kOk);
  return decoder;
}

} // namespace

TEST(PpmdCoder, PropertiesNeedFiveBytesAndSupportedOrderAndMemory) {
  struct Case {
    Bytes props;
    HRESULT expected;
  };
  const Case cases[] = {
      {Props(2, 2048), kOk},
      {Props(64, 1u << 16), kOk},
      {Bytes{6, 0, 0, 1}, kInvalidArg},
      {Props(1, 1u << 16), kNotImpl},
      {Props(65, 1u << 16), kNotImpl},
      {Props(6, 2047), kNotImpl},
      {Props(6, 0xFFFFFFDC), kNotImpl},
  };
  for (const Case &c : cases) {
    auto decoder = MakeObject<NCompress::NPpmd::CDecoder>();
    EXPECT_EQ(decoder->SetDecoderProperties2(c.props.data(), static_cast<uint32_t>(c.props.size())), c.expected)
        << int{c.props[0]};
  }
  // Coding without accepted properties is refused, not attempted.
  auto decoder = MakeObject<NCompress::NPpmd::CDecoder>();
  EXPECT_EQ(RunCoder(decoder.get(), Streams().withMark).result, kInvalidArg);
}

TEST(PpmdCoder, StreamsEndAtTheMarkOrTheOutputSize) {
  const Encoded &e = Streams();
  const uint64_t exact = kSize, larger = kSize + 10, smaller = kSize - 1000;
  struct Case {
    const Bytes *input;
    const uint64_t *outSize;
    HRESULT expected;
    size_t outputSize;
    bool exact = true;
  };
  const Case cases[] = {
      {&e.withMark, &exact, kOk, kSize},
      {&e.withMark, nullptr, kOk, kSize},
      {&e.withMark, &larger, kOk, kSize},  // the mark comes first: less output, still S_OK
      {&e.withoutMark, &exact, kOk, kSize},
      {&e.withoutMark, &smaller, kOk, kSize - 1000},
      // No mark, no size: the encoder's flush bytes decode as a few more
      // symbols, then the input runs out.
      {&e.withoutMark, nullptr, kFalse, kSize, false},
  };
  auto decoder = MakeDecoder();  // one object, stream after stream
  for (const Case &c : cases) {
    RunOptions o;
    o.outSize = c.outSize;
    o.readChunk = 65537;
    const CoderRun run = RunCoder(decoder.get(), *c.input, o);
    const std::string where = std::to_string(c.input == &e.withMark) + " " + std::to_string(c.outputSize);
    EXPECT_EQ(run.result, c.expected) << where;
    EXPECT_EQ(Prefix(run.output, c.outputSize), Prefix(e.plain, c.outputSize)) << where;
    if (c.exact) {
      EXPECT_EQ(run.output.size(), c.outputSize) << where;
    }
    ASSERT_FALSE(run.progressOuts.empty()) << where;
    EXPECT_LE(run.progressOuts.back(), run.output.size()) << where;
  }
  uint64_t processed = 0;
  decoder->GetInStreamProcessedSize(&processed);
  EXPECT_LE(processed, e.withoutMark.size());
  EXPECT_GT(processed, e.withoutMark.size() - 8);
}

TEST(PpmdCoder, OutputSizeZeroChecksOnlyTheRangeDecoderStart) {
  const uint64_t zero = 0;
  RunOptions o;
  o.outSize = &zero;
  auto decoder = MakeDecoder();
  CoderRun run = RunCoder(decoder.get(), Streams().withMark, o);
  EXPECT_EQ(run.result, kOk);
  EXPECT_TRUE(run.output.empty());
  EXPECT_EQ(RunCoder(decoder.get(), Bytes{1, 2, 3, 4, 5}, o).result, kFalse);  // must start with 0
  EXPECT_EQ(RunCoder(decoder.get(), Bytes{0, 1}, o).result, kFalse);           // input ends in the start bytes
}

TEST(PpmdCoder, TruncatedInputWritesTheDecodableBytesThenFails) {
  const Encoded &e = Streams();
  const uint64_t outSize = kSize;
  RunOptions o;
  o.outSize = &outSize;
  auto decoder = MakeDecoder();
  const CoderRun run = RunCoder(decoder.get(), Prefix(e.withoutMark, e.withoutMark.size() / 2), o);
  EXPECT_EQ(run.result, kFalse);
  EXPECT_GT(run.output.size(), kSize / 4);
  EXPECT_EQ(run.output, Prefix(e.plain, run.output.size()));

  o.failReadAfter = 100000;
  o.readFailure = kAbort;
  EXPECT_EQ(RunCoder(decoder.get(), e.withoutMark, o).result, kAbort);
  o = {};
  o.writeLimit = 5000;
  o.writeFailure = kOutputCut;
  EXPECT_EQ(RunCoder(decoder.get(), e.withoutMark, o).result, kOutputCut);
}

// Runs in a child whose address space is limited, so the model block cannot
// be had: the decoder must answer E_OUTOFMEMORY, not crash.
void AskForAModelBeyondTheAddressSpace() {
  auto decoder = MakeDecoder();  // the input buffer is taken before the limit
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
  const rlimit rl{limit, limit};
  setrlimit(RLIMIT_AS, &rl);
  const Bytes props = Props(kOrder, 0xF0000000);
  _exit(decoder->SetDecoderProperties2(props.data(), 5) == kOutOfMemory ? 0 : 1);
}

TEST(PpmdCoderDeathTest, ModelTooLargeForMemoryIsCleanOutOfMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(AskForAModelBeyondTheAddressSpace(), ::testing::ExitedWithCode(0), "");
}
