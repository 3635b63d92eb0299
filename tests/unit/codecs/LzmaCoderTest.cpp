// The LZMA coder: how the end of a stream is judged from the end mark, the
// output size, the finish mode and the packed size; small buffers and steps
// through a wrapping window; failures of the streams and of progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "CoderRuns.h"
#include "LzmaStreams.h"
#include "codecs/LzmaCoder.h"

using namespace selvane;
using namespace selvane::test;

namespace {

constexpr size_t kSize = 200000;

struct Encoded {
  Bytes plain, props, packed;
};

const Encoded &Stream(bool endMark) {
  static const std::array<Encoded, 2> streams = [] {
    const std::string data = MixedData(kSize, 11);
    std::array<Encoded, 2> e;
    for (int mark = 0; mark < 2; ++mark) {
      LzmaEncodeOptions options;
      options.endMark = mark != 0;
      options.dictSize = 1u << 16;
      const LzmaStream s = EncodeLzma(data, options);
      e[mark] = {ToBytes(data), ToBytes(s.props), ToBytes(s.packed)};
    }
    return e;
  }();
  return streams[endMark ? 1 : 0];
}

CMyComPtr<NCompress::NLzma::CDecoder> MakeDecoder(const Bytes &props, bool finish) {
  auto decoder = MakeObject<NCompress::NLzma::CDecoder>();
  EXPECT_EQ(decoder->SetDecoderProperties2(props.data(), static_cast<uint32_t>(props.size())), kOk);
  decoder->SetFinishMode(finish ? 1 : 0);
  return decoder;
}

} // namespace

TEST(LzmaCoder, EndOfStreamIsJudgedByMarkSizeAndFinishMode) {
  enum : int64_t { kNone = -1 };
  struct Case {
    bool endMark;
    int64_t outDelta;  // output size relative to the data size, or kNone
    bool finish;
    size_t extraInput;  // garbage after the packed stream, counted in the input size
    HRESULT expected;
    int64_t outputDelta;  // bytes expected relative to the data size
  };
  const Case cases[] = {
      {true, 0, true, 0, kOk, 0},
      {true, kNone, true, 0, kOk, 0},
      {true, kNone, false, 0, kOk, 0},
      {false, 0, true, 0, kOk, 0},  // no mark: the core may only say "maybe finished"
      {false, 0, false, 0, kOk, 0},
      {true, 10, true, 0, kFalse, 0},  // the mark comes before the promised size
      {true, 10, false, 0, kOk, 0},
      {false, -1000, true, 0, kFalse, -1000},  // more would follow
      {false, -1000, false, 0, kOk, -1000},
      {false, kNone, false, 0, kFalse, 0},  // no mark, no size: the input just ends
      {true, 0, true, 7, kFalse, 0},        // packed data longer than the stream
      {true, 0, false, 7, kOk, 0},
      {false, 0, true, 7, kFalse, 0},
  };
  for (const Case &c : cases) {
    const Encoded &e = Stream(c.endMark);
    Bytes input = e.packed;
    input.insert(input.end(), c.extraInput, 0x5A);
    const uint64_t inSize = input.size();
    const uint64_t outSize = static_cast<uint64_t>(static_cast<int64_t>(kSize) + c.outDelta);
    RunOptions o;
    o.inSize = &inSize;
    o.outSize = c.outDelta == kNone ? nullptr : &outSize;
    auto decoder = MakeDecoder(e.props, c.finish);
    const CoderRun run = RunCoder(decoder.get(), input, o);
    const std::string where = "mark " + std::to_string(c.endMark) + " delta " + std::to_string(c.outDelta) +
                              " finish " + std::to_string(c.finish) + " extra " + std::to_string(c.extraInput);
    EXPECT_EQ(run.result, c.expected) << where;
    EXPECT_EQ(run.output, Prefix(e.plain, kSize + c.outputDelta)) << where;
    if (c.extraInput == 0 && c.outDelta >= 0) {
      uint64_t processed = 0;
      decoder->GetInStreamProcessedSize(&processed);
      EXPECT_EQ(processed, e.packed.size()) << where;
    }
  }
}

TEST(LzmaCoder, SmallBuffersPiecesAndAWrappingWindowGiveTheSameBytes) {
  const Encoded &e = Stream(false);
  auto decoder = MakeObject<NCompress::NLzma::CDecoder>();
  decoder->SetInBufSize(0, 1000);  // takes effect with the properties
  decoder->SetOutBufSize(0, 3001);
  ASSERT_EQ(decoder->SetDecoderProperties2(e.props.data(), 5), kOk);
  decoder->SetFinishMode(1);
  const uint64_t inSize = e.packed.size(), outSize = kSize;
  RunOptions o;
  o.inSize = &inSize;
  o.outSize = &outSize;
  o.readChunk = 777;
  for (int pass = 0; pass < 2; ++pass) {  // the same object decodes the next folder afresh
    const CoderRun run = RunCoder(decoder.get(), e.packed, o);
    EXPECT_EQ(run.result, kOk);
    EXPECT_EQ(run.output, e.plain);
    ASSERT_FALSE(run.progressOuts.empty());
    EXPECT_TRUE(std::is_sorted(run.progressOuts.begin(), run.progressOuts.end()));
    EXPECT_LE(run.progressOuts.back(), kSize);
  }
}

TEST(LzmaCoder, OutputSizeZeroStillReadsTheRangeCoderStart) {
  const Encoded &e = Stream(true);
  const uint64_t zero = 0;
  RunOptions o;
  o.outSize = &zero;
  auto decoder = MakeDecoder(e.props, false);
  CoderRun run = RunCoder(decoder.get(), e.packed, o);
  EXPECT_EQ(run.result, kOk);
  EXPECT_TRUE(run.output.empty());
  uint64_t processed = 0;
  decoder->GetInStreamProcessedSize(&processed);
  EXPECT_EQ(processed, 5u);

  // Without the five start bytes there is no stream.
  run = RunCoder(decoder.get(), Prefix(e.packed, 3), o);
  EXPECT_EQ(run.result, kFalse);
  const Bytes badStart = {1, 0, 0, 0, 0, 0};
  run = RunCoder(decoder.get(), badStart, o);
  EXPECT_EQ(run.result, kFalse);
}

TEST(LzmaCoder, TruncatedOrCorruptInputIsBadDataAfterTheDecodableBytes) {
  const Encoded &e = Stream(true);
  const uint64_t outSize = kSize;
  RunOptions o;
  o.outSize = &outSize;
  auto decoder = MakeDecoder(e.props, true);
  CoderRun run = RunCoder(decoder.get(), Prefix(e.packed, e.packed.size() - 100), o);
  EXPECT_EQ(run.result, kFalse);
  EXPECT_GT(run.output.size(), kSize / 2);
  EXPECT_EQ(run.output, Prefix(e.plain, run.output.size()));

  Bytes corrupt = e.packed;
  for (size_t i = 1000; i < corrupt.size(); i += 97) corrupt[i] ^= 0xA5;
  run = RunCoder(decoder.get(), corrupt, o);
  EXPECT_EQ(run.result, kFalse);
}

TEST(LzmaCoder, StreamAndProgressFailuresAreReturnedAsThemselves) {
  const Encoded &e = Stream(true);
  const uint64_t outSize = kSize;
  auto decoder = MakeDecoder(e.props, true);
  RunOptions o;
  o.outSize = &outSize;
  o.readChunk = 4096;
  o.failReadAfter = 20000;
  o.readFailure = kAbort;
  EXPECT_EQ(RunCoder(decoder.get(), e.packed, o).result, kAbort);

  o = {};
  o.outSize = &outSize;
  o.writeLimit = 1000;
  o.writeFailure = kOutputCut;
  const CoderRun cut = RunCoder(decoder.get(), e.packed, o);
  EXPECT_EQ(cut.result, kOutputCut);
  EXPECT_EQ(cut.output, Prefix(e.plain, 1000));

  o = {};
  o.readChunk = 8192;
  o.failProgressAt = 1;
  EXPECT_EQ(RunCoder(decoder.get(), e.packed, o).result, kAbort);
}

TEST(LzmaCoder, PropertiesAreCheckedBeforeAnyCoding) {
  auto decoder = MakeObject<NCompress::NLzma::CDecoder>();
  EXPECT_EQ(RunCoder(decoder.get(), Stream(true).packed).result, kInvalidArg);  // never given properties
  const uint8_t badLcLpPb[5] = {225, 0, 0, 1, 0};
  EXPECT_EQ(decoder->SetDecoderProperties2(badLcLpPb, 5), kNotImpl);
  const uint8_t shortProps[4] = {0x5D, 0, 0, 1};
  EXPECT_EQ(decoder->SetDecoderProperties2(shortProps, 4), kNotImpl);
}
