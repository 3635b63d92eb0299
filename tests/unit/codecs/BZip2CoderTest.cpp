// The BZip2 coder as the folder decoder drives it: created from the method
// table, finish mode against the sizes it is given, and the codes of failing
// streams, progress and damaged data.
#include <gtest/gtest.h>

#include "BZip2Streams.h"
#include "CoderRuns.h"
#include "LzmaStreams.h"
#include "codecs/CodecTable.h"

using namespace selvane;
using namespace selvane::test;

namespace {

// Drives the BZip2 decoder through the interfaces a folder decoder would use and compares result
// codes, output and consumed input. MakeDecoder creates it by method id and sets finish mode and
// thread count before any Code call. The tests share one packed input, two BZip2 streams in a row,
// and most of them run with one and with two threads, which must not change the outcome.
CMyComPtr<ICompressCoder> MakeDecoder(bool finish, uint32_t threads) {
  MethodCoder created;
  EXPECT_EQ(CreateMethodCoder(0x040202, false, created), kOk);
  EXPECT_TRUE(created.coder);
  CMyComPtr<ICompressSetFinishMode> finishMode;
  EXPECT_EQ(created.coder.QueryInterface(finishMode), kOk);
  finishMode->SetFinishMode(finish ? 1 : 0);
  CMyComPtr<ICompressSetCoderMt> mt;
  EXPECT_EQ(created.coder.QueryInterface(mt), kOk);
  mt->SetCoderThreads(threads);
  return created.coder;
}

const std::string &Plain() {
  static const std::string data = MixedData(350000, 12);
  return data;
}

// The second stream holds the single byte "!", so a full decode gives 350001 bytes. A decoder that
// stopped after the first stream would come out one byte short.
const Bytes &Packed() {
  static const Bytes packed = ToBytes(EncodeBZip2(Plain(), 1) + EncodeBZip2("!", 2));
  return packed;
}

TEST(BZip2Coder, FinishModeHoldsTheStreamToBothSizes) {
  const uint64_t outExact = Plain().size() + 1, outShort = 1000, outLong = outExact + 1;
  const uint64_t inExact = Packed().size(), inLong = inExact + 1;
  struct Case {
    bool finish;
    const uint64_t *outSize, *inSize;
    HRESULT expected;
    size_t written;
  };
  // With finish mode on, an output size that is too short or too long, or an input size one byte
  // too long, gives kFalse, though the output up to that point is still written. With it off the
  // same sizes are mere limits and the result is kOk.
  const Case cases[] = {
      {true, &outExact, &inExact, kOk, outExact},   {true, nullptr, nullptr, kOk, outExact},
      {true, &outLong, nullptr, kFalse, outExact},  {true, &outExact, &inLong, kFalse, outExact},
      {true, &outShort, nullptr, kFalse, outShort}, {false, &outShort, nullptr, kOk, outShort},
      {false, &outLong, &inLong, kOk, outExact},
  };
  for (const Case &c : cases) {
    for (uint32_t threads : {1u, 2u}) {
      RunOptions o;
      o.outSize = c.outSize;
      o.inSize = c.inSize;
      o.readChunk = 8191;
      const CoderRun run = RunCoder(MakeDecoder(c.finish, threads).get(), Packed(), o);
      const std::string where = std::to_string(c.finish) + " " + std::to_string(c.written) + " " +
                                std::to_string(threads);
      EXPECT_EQ(run.result, c.expected) << where;
      EXPECT_EQ(run.output, ToBytes((Plain() + "!").substr(0, c.written))) << where;
    }
  }
  auto coder = MakeDecoder(true, 1);
  RunCoder(coder.get(), Packed());
  CMyComPtr<ICompressGetInStreamProcessedSize> processed;
  ASSERT_EQ(coder.QueryInterface(processed), kOk);
  uint64_t value = 0;
  processed->GetInStreamProcessedSize(&value);
  EXPECT_EQ(value, Packed().size());
}

TEST(BZip2Coder, StreamAndProgressFailuresKeepTheirCodesAndBadDataIsSFalse) {
  for (uint32_t threads : {1u, 2u}) {
    RunOptions o;
    o.failReadAfter = 30000;
    o.readFailure = kAbort;
    EXPECT_EQ(RunCoder(MakeDecoder(true, threads).get(), Packed(), o).result, kAbort) << threads;
    // Resetting the options leaves one injected failure per run, so the code that comes back can
    // be traced to it.
    o = {};
    o.writeLimit = 5000;
    o.writeFailure = kOutputCut;
    EXPECT_EQ(RunCoder(MakeDecoder(true, threads).get(), Packed(), o).result, kOutputCut) << threads;
    o = {};
    o.failProgressAt = 1;
    EXPECT_EQ(RunCoder(MakeDecoder(true, threads).get(), Packed(), o).result, kAbort) << threads;

    const std::string packed(Packed().begin(), Packed().end());
    // Leaving off the last 50 bytes keeps a block that starts there, in the tail with the tiny
    // second stream, from being picked as the last one.
    const uint64_t lastBlock = BZip2BlockBitOffsets(packed.substr(0, packed.size() - 50)).back();
    // A block opens with a 48-bit signature and a 32-bit CRC, so bit 48 + 31 is the last bit of
    // the stored CRC: the block's data stays intact and the checksum alone gives the damage away.
    for (const std::string &bad : {FlipBit(packed, lastBlock + 48 + 31), packed.substr(0, packed.size() / 2),
                                   std::string("not a bzip2 stream")}) {
      const CoderRun run = RunCoder(MakeDecoder(true, threads).get(), ToBytes(bad));
      EXPECT_EQ(run.result, kFalse) << threads << " " << bad.size();
      EXPECT_LE(run.output.size(), Plain().size()) << threads;
    }
  }
}

} // namespace
