// The BCJ2 coder over its four input streams from the test encoder: round
// trips with streams read in odd pieces through small buffers, empty branch
// streams, an output limit, call values split by the stream's end, and the
// finish checks.
#include <gtest/gtest.h>

#include <array>

#include "Bcj2TestEncoder.h"
#include "CodeLikeData.h"
#include "CoderRuns.h"
#include "codecs/Bcj2Coder.h"

using namespace selvane;
using namespace selvane::test;

namespace {

constexpr size_t kSize = 300001;

const Bytes &Code() {
  static const Bytes code = MakeCodeLike(CodeKind::kX86, kSize, 3);
  return code;
}

bool ConvertAll(size_t, uint32_t) { return true; }
bool ConvertNone(size_t, uint32_t) { return false; }

struct Bcj2Run {
  HRESULT result = kOk;
  Bytes output;
  std::array<uint64_t, 4> processed{};
};

struct Bcj2Options {
  const uint64_t *outSize = nullptr;
  bool finish = true;
  bool giveInSizes = true;
  uint32_t readChunk = UINT32_MAX;
  uint32_t bufSize = 0;  // 0: the coder's default
  uint32_t numIn = 4;
};

Bcj2Run Decode(const Bcj2Streams &streams, const Bcj2Options &o,
               CMyComPtr<NCompress::NBcj2::CDecoder> decoder = MakeObject<NCompress::NBcj2::CDecoder>()) {
  decoder->SetFinishMode(o.finish ? 1 : 0);
  if (o.bufSize) {
    for (uint32_t s = 0; s < 4; ++s) decoder->SetInBufSize(s, o.bufSize);
    decoder->SetOutBufSize(0, o.bufSize + 13);
  }
  std::array<CMyComPtr<MemInStream>, 4> ins;
  std::array<ISequentialInStream *, 4> inPtrs{};
  std::array<uint64_t, 4> sizes{};
  std::array<const uint64_t *, 4> sizePtrs{};
  for (unsigned s = 0; s < 4; ++s) {
    // The call stream arrives three bytes at a time, so its values are split.
    ins[s] = MakeObject<MemInStream>(streams[s], s == 1 ? 3 : o.readChunk);
    inPtrs[s] = ins[s].get();
    sizes[s] = streams[s].size();
    sizePtrs[s] = &sizes[s];
  }
  auto out = MakeObject<MemOutStream>();
  ISequentialOutStream *outPtr = out.get();
  const uint64_t *outSizes[1] = {o.outSize};
  Bcj2Run run;
  run.result = decoder->Code(inPtrs.data(), o.giveInSizes ? sizePtrs.data() : nullptr, o.numIn, &outPtr, outSizes,
                             1, nullptr);
  run.output = out->bytes;
  for (uint32_t s = 0; s < 4; ++s) decoder->GetInStreamProcessedSize2(s, &run.processed[s]);
  return run;
}

} // namespace

TEST(Bcj2Coder, JoinsTheFourStreamsInAnyPieces) {
  const Bcj2Streams streams = Bcj2Encode(Code(), ConvertAll);
  ASSERT_FALSE(streams.call.empty());
  ASSERT_FALSE(streams.jump.empty());
  const uint64_t outSize = kSize;
  struct Case {
    uint32_t readChunk;
    uint32_t bufSize;
    const uint64_t *outSize;
  };
  for (const Case &c : {Case{UINT32_MAX, 0, &outSize}, Case{1001, 0, nullptr}, Case{17, 7, &outSize}}) {
    Bcj2Options o;
    o.readChunk = c.readChunk;
    o.bufSize = c.bufSize;
    o.outSize = c.outSize;
    const Bcj2Run run = Decode(streams, o);
    EXPECT_EQ(run.result, kOk) << c.readChunk << " " << c.bufSize;
    EXPECT_EQ(run.output, Code()) << c.readChunk << " " << c.bufSize;
    for (unsigned s = 0; s < 4; ++s) EXPECT_EQ(run.processed[s], streams[s].size()) << s;
  }
}

TEST(Bcj2Coder, EmptyBranchStreamsAreFine) {
  const Bcj2Streams streams = Bcj2Encode(Code(), ConvertNone);
  ASSERT_TRUE(streams.call.empty());
  ASSERT_TRUE(streams.jump.empty());
  const uint64_t outSize = kSize;
  Bcj2Options o;
  o.outSize = &outSize;
  const Bcj2Run run = Decode(streams, o);
  EXPECT_EQ(run.result, kOk);
  EXPECT_EQ(run.output, Code());
}

TEST(Bcj2Coder, StopsExactlyAtTheOutputSize) {
  const Bcj2Streams streams = Bcj2Encode(Code(), ConvertAll);
  const uint64_t outSize = 123457;
  Bcj2Options o;
  o.outSize = &outSize;
  o.finish = false;
  o.bufSize = 4096;
  const Bcj2Run run = Decode(streams, o);
  EXPECT_EQ(run.result, kOk);
  EXPECT_EQ(run.output, Prefix(Code(), outSize));
}

TEST(Bcj2Coder, CallStreamEndingInsideAValueIsBadData) {
  // Two calls, both converted: the call stream holds two 32-bit targets.
  Bytes code(64, 0x90);
  code[10] = 0xE8;
  code[30] = 0xE8;
  const Bcj2Streams full = Bcj2Encode(code, ConvertAll);
  ASSERT_EQ(full.call.size(), 8u);
  Bcj2Streams cut = full;
  cut.call.resize(6);
  Bcj2Options o;
  o.giveInSizes = false;
  const Bcj2Run run = Decode(cut, o);
  EXPECT_EQ(run.result, kFalse);
  // Everything up to the second call's target was rebuilt and written.
  EXPECT_EQ(run.output, Prefix(code, 31));
  EXPECT_EQ(run.processed[1], 4u);  // the two held-back bytes are not counted
}

TEST(Bcj2Coder, FinishModeChecksTheInputSizesAndTheCleanEnd) {
  const Bcj2Streams streams = Bcj2Encode(Code(), ConvertAll);
  const uint64_t outSize = kSize;
  Bcj2Streams longer = streams;
  longer.main.push_back(0x90);
  Bcj2Options o;
  o.outSize = &outSize;
  EXPECT_EQ(Decode(longer, o).result, kFalse);
  o.finish = false;
  EXPECT_EQ(Decode(longer, o).result, kOk);

  // A range-coded stream cut short leaves the decoder short of a clean end.
  Bcj2Streams shortRc = streams;
  shortRc.rangeCoded.resize(shortRc.rangeCoded.size() - 3);
  o.finish = true;
  o.giveInSizes = false;
  EXPECT_EQ(Decode(shortRc, o).result, kFalse);
}

TEST(Bcj2Coder, WrongStreamCountsAreRefused) {
  const Bcj2Streams streams = Bcj2Encode(Code(), ConvertAll);
  Bcj2Options o;
  o.numIn = 3;
  EXPECT_EQ(Decode(streams, o).result, kInvalidArg);
}
