// The Deflate and Deflate64 coders as the registry creates them: zlib's
// streams through short reads, the result codes of damaged and cut streams,
// and failures of the streams and of progress passed on as themselves.
#include <gtest/gtest.h>

#include "CoderRuns.h"
#include "DeflateStreams.h"
#include "LzmaStreams.h"
#include "codecs/CodecTable.h"

using namespace selvane;
using namespace selvane::test;

namespace {

// Exercises the Deflate and Deflate64 decoders obtained by method id, using one shared sample
// packed with zlib and a Deflate64 stream encoded in the test. Create makes the coder and sets its
// finish mode, RunCoder feeds it, and InProcessed asks afterwards how much input it consumed.
// Several tests call Code repeatedly on one coder, so they also rely on each call starting a new
// stream.
constexpr uint64_t kDeflate = 0x040108;
constexpr uint64_t kDeflate64 = 0x040109;

CMyComPtr<ICompressCoder> Create(uint64_t methodId, bool finish) {
  MethodCoder created;
  EXPECT_EQ(CreateMethodCoder(methodId, false, created), kOk);
  EXPECT_TRUE(created.coder);
  CMyComPtr<ICompressSetFinishMode> finishMode;
  EXPECT_EQ(created.coder.QueryInterface(finishMode), kOk);
  finishMode->SetFinishMode(finish ? 1 : 0);
  return created.coder;
}

struct Stream {
  Bytes plain, packed;
};

// Built on first use and then shared, so tests must copy the packed bytes before damaging them.
const Stream &Sample() {
  static const Stream s = [] {
    const std::string data = MixedData(700000, 21);
    return Stream{ToBytes(data), ToBytes(DeflateWithZlib(data))};
  }();
  return s;
}

// The raw pointer is wrapped in a temporary smart pointer just to reach QueryInterface. The value
// describes the latest Code call, so ask before running the coder again.
uint64_t InProcessed(ICompressCoder *coder) {
  CMyComPtr<ICompressGetInStreamProcessedSize> processed;
  EXPECT_EQ(CMyComPtr<ICompressCoder>(coder).QueryInterface(processed), kOk);
  uint64_t value = 0;
  processed->GetInStreamProcessedSize(&value);
  return value;
}

} // namespace

TEST(DeflateCoder, DecodesBothVariantsThroughShortReadsAndReportsProgress) {
  const Stream &s = Sample();
  const Stream d64{s.plain, ToBytes(EncodeDeflate64Fixed(std::string(s.plain.begin(), s.plain.end())))};
  for (const auto &[id, stream] : {std::pair{kDeflate, &s}, std::pair{kDeflate64, &d64}}) {
    const CMyComPtr<ICompressCoder> coder = Create(id, true);
    const uint64_t outSize = stream->plain.size();
    RunOptions o;
    o.outSize = &outSize;
    o.readChunk = 1000;
    // Twice through one coder: each Code starts a new stream.
    for (int pass = 0; pass < 2; ++pass) {
      const CoderRun run = RunCoder(coder.get(), stream->packed, o);
      EXPECT_EQ(run.result, kOk) << std::hex << id;
      EXPECT_EQ(run.output, stream->plain) << std::hex << id;
      // The count must equal the packed size exactly, even though input arrives in pieces of up to
      // 1000 bytes and the decoder may have buffered ahead.
      EXPECT_EQ(InProcessed(coder.get()), stream->packed.size()) << std::hex << id;
      ASSERT_FALSE(run.progressOuts.empty());
      EXPECT_EQ(run.progressOuts.back(), outSize);
    }
  }
}

TEST(DeflateCoder, DamagedOrCutStreamsAreDataErrors) {
  const Stream &s = Sample();
  const uint64_t outSize = s.plain.size();
  RunOptions o;
  o.outSize = &outSize;
  Bytes cut = Prefix(s.packed, s.packed.size() / 2);
  EXPECT_EQ(RunCoder(Create(kDeflate, true).get(), cut, o).result, kFalse);
  // Finish mode makes no difference here: a stream that ends before its final block is complete is
  // bad data either way.
  EXPECT_EQ(RunCoder(Create(kDeflate, false).get(), cut, o).result, kFalse);
  // Block type 3 in the first byte.
  Bytes bad = s.packed;
  // The lowest bit of the first byte marks the final block and the next two give its type. Or-ing
  // in 0x06 sets both type bits, and type 3 is reserved in Deflate.
  bad[0] = static_cast<uint8_t>(bad[0] | 0x06);
  EXPECT_EQ(RunCoder(Create(kDeflate64, true).get(), bad, o).result, kFalse);
  // A declared size beyond the stream's end.
  const uint64_t longer = outSize + 1;
  // Unlike the BZip2 coder, this one returns kFalse for an output size one byte too long even with
  // finish mode off.
  o.outSize = &longer;
  EXPECT_EQ(RunCoder(Create(kDeflate, false).get(), s.packed, o).result, kFalse);
}

TEST(DeflateCoder, StreamAndProgressFailuresComeBackAsThemselves) {
  const Stream &s = Sample();
  // One coder serves all three runs, so each failure must leave it able to start again; a leftover
  // error would show up as the wrong code in the next run.
  const CMyComPtr<ICompressCoder> coder = Create(kDeflate, true);
  RunOptions read;
  read.failReadAfter = s.packed.size() / 3;
  read.readFailure = kAbort;
  EXPECT_EQ(RunCoder(coder.get(), s.packed, read).result, kAbort);
  RunOptions write;
  write.writeLimit = 100000;
  write.writeFailure = static_cast<HRESULT>(0x80070070);  // disk full
  EXPECT_EQ(RunCoder(coder.get(), s.packed, write).result, static_cast<HRESULT>(0x80070070));
  RunOptions progress;
  progress.failProgressAt = 1;
  EXPECT_EQ(RunCoder(coder.get(), s.packed, progress).result, kAbort);
}
