// The LZMA2 coder: property byte, thread planning from the dictionary size
// and the memory limit, equal output on one and two threads, and the end
// checks of finish mode.
#include <gtest/gtest.h>

#include "CoderRuns.h"
#include "LzmaStreams.h"
#include "codecs/Lzma2Coder.h"

using namespace selvane;
using namespace selvane::test;

namespace {

// Plain bytes and their packed form, kept as a pair because the tests take expected sizes and
// prefixes from one and feed the other to the decoder.
struct MultiBlock {
  Bytes plain, packed;
};

// Several independent blocks, each starting with a dictionary reset, so two
// threads really split the work.
const MultiBlock &Blocks() {
  // Built on first use and then shared by the tests, so encoding runs once. Parts run from 150000
  // to 154004 bytes, 760010 in all.
  static const MultiBlock blocks = [] {
    std::string plain;
    std::vector<std::string> parts;
    for (uint32_t i = 0; i < 5; ++i) {
      const std::string part = MixedData(150000 + i * 1001, 20 + i);
      plain += part;
      parts.push_back(EncodeLzma2(part, 1u << 16));
    }
    return MultiBlock{ToBytes(plain), ToBytes(JoinLzma2Blocks(parts))};
  }();
  return blocks;
}

// The helper returns a value, so it can't use a fatal ASSERT. If the property is refused, the test
// is marked failed but the caller still gets the decoder.
CMyComPtr<NCompress::NLzma2::CDecoder> MakeDecoder(uint8_t prop, uint32_t threads, bool finish) {
  auto decoder = MakeObject<NCompress::NLzma2::CDecoder>();
  EXPECT_EQ(decoder->SetDecoderProperties2(&prop, 1), kOk);
  decoder->SetCoderThreads(threads);
  decoder->SetFinishMode(finish ? 1 : 0);
  return decoder;
}

// This works out to 2 << 16 = 131072 bytes, a 128 KiB dictionary.
constexpr uint8_t kProp64K = 10;  // (2 + 0) << (5 + 11)

} // namespace

TEST(Lzma2Coder, PropertyByteIsOneByteUpToForty) {
  auto decoder = MakeObject<NCompress::NLzma2::CDecoder>();
  // Both bytes of the pair are valid values on their own, so a refusal can only come from the
  // length.
  const uint8_t p41 = 41, p40 = 40, two[2] = {1, 1};
  EXPECT_EQ(decoder->SetDecoderProperties2(&p41, 1), kNotImpl);
  EXPECT_EQ(decoder->SetDecoderProperties2(two, 2), kNotImpl);
  // Without properties the byte stays invalid and coding fails.
  EXPECT_EQ(RunCoder(decoder.get(), Blocks().packed).result, kNotImpl);
  // The same object has just refused two properties and a coding call; none of that may stop it
  // from accepting a valid byte.
  EXPECT_EQ(decoder->SetDecoderProperties2(&p40, 1), kOk);
}

// Only the plan is checked. Nothing is decoded, so cases with dictionaries of several GiB cost no
// such memory here.
TEST(Lzma2Coder, ThreadsArePlannedFromDictionaryAndMemoryLimit) {
  struct Case {
    uint8_t prop;
    uint32_t threads;
    uint64_t memLimit;
    uint32_t expected;
  };
  // In the limit built from four sums, one thread costs 2490368 bytes and the limit is exactly
  // three times that, so eight requested threads drop to three. A request for zero threads still
  // plans one.
  const Case cases[] = {
      {kProp64K, 2, NCompress::NLzma2::CDecoder::kDefaultMemLimit, 2},
      {kProp64K, 8, NCompress::NLzma2::CDecoder::kDefaultMemLimit, 8},
      {kProp64K, 2, 0, 1},  // header decoding: no memory for threads
      // 1 MiB blocks: 1 MiB out + 1 MiB + 64 KiB in + 256 KiB read buffer + 64 KiB each.
      {kProp64K, 8, 3 * (0x100000 + 0x110000 + 0x40000 + 0x10000), 3},
      {40, 2, NCompress::NLzma2::CDecoder::kDefaultMemLimit, 1},  // 4 GiB dictionary: blocks do not fit 32 bits
      {39, 2, NCompress::NLzma2::CDecoder::kDefaultMemLimit, 1},  // 3 GiB blocks exceed 1 GiB
      {39, 2, uint64_t{1} << 40, 2},
      {kProp64K, 0, NCompress::NLzma2::CDecoder::kDefaultMemLimit, 1},
  };
  for (const Case &c : cases) {
    auto decoder = MakeDecoder(c.prop, c.threads, false);
    decoder->SetMemLimit(c.memLimit);
    // The property is widened to int because a uint8_t would print as a character.
    EXPECT_EQ(decoder->PlannedThreads(), c.expected) << int{c.prop} << " " << c.threads << " " << c.memLimit;
  }
}

TEST(Lzma2Coder, OneAndTwoThreadsDecodeTheSameBytesWithExactEnds) {
  const MultiBlock &b = Blocks();
  const uint64_t inSize = b.packed.size(), outSize = b.plain.size();
  for (uint32_t threads : {1u, 2u}) {
    auto decoder = MakeDecoder(kProp64K, threads, true);
    RunOptions o;
    o.inSize = &inSize;
    o.outSize = &outSize;
    // An odd read size keeps reads from lining up with block borders.
    o.readChunk = 10007;
    const CoderRun run = RunCoder(decoder.get(), b.packed, o);
    EXPECT_EQ(run.result, kOk) << threads;
    EXPECT_EQ(run.output, b.plain) << threads;
    uint64_t processed = 0;
    decoder->GetInStreamProcessedSize(&processed);
    // The whole packed size must be counted as consumed, whichever thread count did the reading.
    EXPECT_EQ(processed, inSize) << threads;
    // This has to be fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(run.progressOuts.empty());
    EXPECT_EQ(run.progressOuts.back(), outSize);
  }
}

TEST(Lzma2Coder, FinishModeRefusesLeftoversAndShortStreams) {
  const MultiBlock &b = Blocks();
  Bytes longer = b.packed;
  longer.push_back(0);
  // One byte more than the blocks hold, 760011, is enough to make the promised size unreachable.
  const uint64_t inSize = longer.size(), outSize = b.plain.size(), bigger = outSize + 1;
  struct Case {
    uint32_t threads;
    bool finish;
    const Bytes *input;
    // Null means that the coder is given no output size.
    const uint64_t *outSize;
    HRESULT expected;
  };
  const Bytes truncated = Prefix(b.packed, b.packed.size() - 5000);
  const Case cases[] = {
      {1, true, &longer, &outSize, kFalse},   // packed data past the end byte
      {2, true, &longer, &outSize, kFalse},
      {1, false, &longer, &outSize, kOk},
      {1, true, &b.packed, &bigger, kFalse},  // the stream ends before the promised size
      {1, true, &truncated, &outSize, kFalse},
      {2, true, &truncated, &outSize, kFalse},
      {2, false, &truncated, nullptr, kFalse},
  };
  for (const Case &c : cases) {
    auto decoder = MakeDecoder(kProp64K, c.threads, c.finish);
    RunOptions o;
    const uint64_t thisInSize = c.input == &longer ? inSize : c.input->size();
    o.inSize = &thisInSize;
    o.outSize = c.outSize;
    const CoderRun run = RunCoder(decoder.get(), *c.input, o);
    EXPECT_EQ(run.result, c.expected) << c.threads << " " << c.finish << " " << c.input->size();
    // How much gets written before a failure is left open, but whatever was written must match the
    // start of the plain data.
    EXPECT_EQ(run.output, Prefix(b.plain, run.output.size()));
  }
}

TEST(Lzma2Coder, StreamAndProgressFailuresWinOverTheCoreStatus) {
  const MultiBlock &b = Blocks();
  for (uint32_t threads : {1u, 2u}) {
    // One decoder serves all three failures below, so each run must start afresh after the
    // previous one broke off.
    auto decoder = MakeDecoder(kProp64K, threads, true);
    RunOptions o;
    // The limit falls inside the second block, which covers bytes 150000 to 301000, so the cut
    // comes after a block border has been crossed.
    o.writeLimit = 200000;
    o.writeFailure = kOutputCut;
    const CoderRun cut = RunCoder(decoder.get(), b.packed, o);
    EXPECT_EQ(cut.result, kOutputCut) << threads;
    EXPECT_EQ(cut.output, Prefix(b.plain, 200000)) << threads;

    // Resetting the options removes the write limit, so kAbort can only come from progress.
    o = {};
    o.failProgressAt = 0;
    EXPECT_EQ(RunCoder(decoder.get(), b.packed, o).result, kAbort) << threads;

    o = {};
    o.readChunk = 4096;
    // The packed stream must be longer than this, or the read failure would not be reached.
    o.failReadAfter = 100000;
    o.readFailure = kFail;
    EXPECT_EQ(RunCoder(decoder.get(), b.packed, o).result, kFail) << threads;
  }
}
