// The LZMA decoder core against liblzma: parameter combinations, input in
// random pieces, output limits that cut anywhere, and damaged streams.
#include "codecs/core/LzmaDecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "LzmaStreams.h"

namespace selvane::core {
namespace {

using test::EncodeLzma;
using test::LzmaEncodeOptions;
using test::LzmaStream;

// Encodes data with liblzma, decodes it through a loop that varies input pieces and output limits
// at random, and compares what comes out. The loop gathers the return code, the last status, the
// output and the input used into one value, so two runs over the same stream can be compared
// whole. Intact streams are checked against the original data, damaged ones by whether differently
// split runs agree, and two tests call Allocate directly to check its property parsing and window
// size.
struct Outcome {
  int res = kStatusOk;
  LzmaStatus status = kLzmaStatusNotSpecified;
  std::string out;
  size_t consumed = 0;
  bool operator==(const Outcome &o) const {
    return res == o.res && status == o.status && out == o.out && consumed == o.consumed;
  }
};

// Drives the decoder the way a stream coder does: pieces of at most
// `maxPiece` input bytes, output steps of at most `maxStep` bytes through the
// window, and the finish mode at a known output size.
Outcome Decode(const LzmaStream &s, const uint64_t *outSize, size_t maxPiece, size_t maxStep, uint32_t seed) {
  std::mt19937 rng(seed);
  LzmaDecoder dec;
  Outcome o;
  o.res = dec.Allocate(reinterpret_cast<const uint8_t *>(s.props.data()), s.props.size(),
                       outSize ? *outSize : kLzmaNoOutputCap);
  if (o.res != kStatusOk) return o;
  const uint8_t *in = reinterpret_cast<const uint8_t *>(s.packed.data());
  for (;;) {
    const size_t start = dec.WindowPos();
    size_t limit = std::min(dec.WindowSize(), start + 1 + rng() % maxStep);
    LzmaFinishMode mode = kLzmaFinishAny;
    // Once this step could reach the known size, the limit is cut to what remains and the finish
    // mode applies. With 1000 bytes expected and 990 out, a step of 500 becomes 10. With all 1000
    // out the limit equals start, so the call can only take input, such as an end mark.
    if (outSize && limit - start >= *outSize - o.out.size()) {
      limit = start + size_t(*outSize - o.out.size());
      mode = kLzmaFinishEnd;
    }
    // After the call n holds the bytes taken, which may be fewer than offered; the rest is offered
    // again next round.
    size_t n = std::min(s.packed.size() - o.consumed, 1 + rng() % maxPiece);
    const size_t offered = n;
    o.res = dec.DecodeToDic(limit, in + o.consumed, &n, mode, &o.status);
    EXPECT_LE(n, offered);
    o.consumed += n;
    // The new bytes are copied out before WrapWindow, which may move the write position; start is
    // therefore read afresh each round.
    o.out.append(reinterpret_cast<const char *>(dec.Window()) + start, dec.WindowPos() - start);
    dec.WrapWindow();
    const bool outDone = outSize && o.out.size() == *outSize;
    // Full output alone doesn't stop the loop: while the decoder still asks for input, an end mark
    // may be split across pieces. Running out of input, or a round that makes no progress without
    // asking for more, does stop it.
    if (o.res != kStatusOk || o.status == kLzmaStatusFinishedWithMark ||
        (outDone && o.status != kLzmaStatusNeedsMoreInput) ||
        (o.status == kLzmaStatusNeedsMoreInput && o.consumed == s.packed.size()) ||
        (n == 0 && dec.WindowPos() == start && o.status != kLzmaStatusNeedsMoreInput))
      return o;
  }
}

// Rows with endMark false set sizeKnown, since nothing else would tell the decoder where to stop.
// maxPiece and maxStep must be at least 1, as both are used as divisors.
struct Case {
  unsigned lc, lp, pb;
  uint32_t dictSize;
  bool endMark;
  bool sizeKnown;
  size_t size;
  size_t maxPiece, maxStep;
};

TEST(LzmaDecoder, MatchesLiblzmaAcrossParametersPiecesAndLimits) {
  const Case cases[] = {
      {3, 0, 2, 1u << 20, true, false, 300000, 1 << 16, 1 << 20},
      {3, 0, 2, 1u << 20, true, true, 300000, 7, 1000},
      {0, 4, 4, 4096, true, true, 200000, 1, 300},
      {4, 0, 0, 1u << 16, false, true, 250000, 100, 65536},
      {1, 3, 1, 4096, false, true, 180000, 3, 17},
      {2, 2, 3, 1u << 24, true, false, 1000, 5, 3},
      {3, 1, 0, 8192, false, true, 1, 1, 1},
      {3, 0, 2, 1u << 20, true, false, 0, 2, 5},
  };
  uint32_t seed = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "lc=" << c.lc << " lp=" << c.lp << " pb=" << c.pb << " dict="
                                    << c.dictSize << " mark=" << c.endMark << " size=" << c.size);
    const std::string data = test::MixedData(c.size, seed++);
    LzmaEncodeOptions opt;
    opt.lc = c.lc;
    opt.lp = c.lp;
    opt.pb = c.pb;
    opt.dictSize = c.dictSize;
    opt.endMark = c.endMark;
    const LzmaStream s = EncodeLzma(data, opt);
    const uint64_t size = c.size;
    const Outcome o = Decode(s, c.sizeKnown ? &size : nullptr, c.maxPiece, c.maxStep, seed);
    EXPECT_EQ(o.res, kStatusOk);
    // The mark is expected even when the size is known, so the decoder has to read on past the
    // last output byte to find it.
    EXPECT_EQ(o.status, c.endMark ? kLzmaStatusFinishedWithMark : kLzmaStatusMaybeFinishedWithoutMark);
    EXPECT_EQ(o.consumed, s.packed.size());
    EXPECT_TRUE(o.out == data);
  }
}

// An early end mark still returns kStatusOk; just the status and the shorter output show that 5000
// bytes came instead of 5010.
TEST(LzmaDecoder, EndMarkBeforeKnownSizeIsReported) {
  const std::string data = test::MixedData(5000, 3);
  const LzmaStream s = EncodeLzma(data, {});
  const uint64_t longer = data.size() + 10;
  const Outcome o = Decode(s, &longer, 64, 4096, 1);
  EXPECT_EQ(o.res, kStatusOk);
  EXPECT_EQ(o.status, kLzmaStatusFinishedWithMark);
  EXPECT_TRUE(o.out == data);
  // Stopping early in finish-end mode: more symbols follow, so it is an error.
  const uint64_t shorter = data.size() - 10;
  const Outcome cut = Decode(s, &shorter, 64, 4096, 1);
  EXPECT_EQ(cut.res, kStatusDataError);
}

// The first array is refused for its length alone, one byte short of the five needed. In the
// second, 225 is 9 * 5 * 5, one past the highest valid lc, lp and pb combination, 4 * 45 + 4 * 9 +
// 8 = 224.
TEST(LzmaDecoder, RejectsBadProperties) {
  LzmaDecoder dec;
  const uint8_t shortProps[4] = {0x5D, 0, 0, 1};
  EXPECT_EQ(dec.Allocate(shortProps, 4), kStatusUnsupported);
  const uint8_t badByte[5] = {225, 0, 0, 1, 0};
  EXPECT_EQ(dec.Allocate(badByte, 5), kStatusUnsupported);
}

// The properties ask for the largest dictionary, but an output of 1024 bytes can't refer back
// further than that, so the window must stay small.
TEST(LzmaDecoder, WindowIsCappedByOutputSize) {
  LzmaDecoder dec;
  const uint8_t props[5] = {0x5D, 0xFF, 0xFF, 0xFF, 0xFF};  // 4 GiB dictionary
  ASSERT_EQ(dec.Allocate(props, 5, 1024), kStatusOk);
  EXPECT_LE(dec.WindowSize(), 4096u);
}

TEST(LzmaDecoder, DamagedStreamsFailCleanlyAndIndependentlyOfSplits) {
  const std::string data = test::MixedData(40000, 11);
  LzmaEncodeOptions opt;
  opt.dictSize = 4096;
  for (bool endMark : {true, false}) {
    opt.endMark = endMark;
    const LzmaStream good = EncodeLzma(data, opt);
    const uint64_t size = data.size();
    // Without an end mark the size is the sole stopping point, so it is passed just for those
    // streams.
    const uint64_t *outSize = endMark ? nullptr : &size;
    std::mt19937 rng(endMark ? 5 : 6);
    for (int trial = 0; trial < 60; trial++) {
      LzmaStream bad = good;
      if (trial % 3 == 0) {
        // The remainder is below the full size, so at least one byte is always lost, and the
        // stream may become empty.
        bad.packed.resize(rng() % good.packed.size());
      } else {
        const size_t at = rng() % bad.packed.size();
        bad.packed[at] = char(bad.packed[at] ^ (1 << (rng() % 8)));
      }
      const Outcome whole = Decode(bad, outSize, 1 << 20, 1 << 20, trial);
      const Outcome pieces = Decode(bad, outSize, 9, 777, trial + 1000);
      // Equality covers the consumed count and the partial output too, so an error must surface at
      // the same point however the input was split.
      ASSERT_TRUE(whole == pieces) << "trial " << trial;
      // A flipped bit may still decode to something, so those trials check agreement alone; a cut
      // stream must also fail or ask for more input.
      if (trial % 3 == 0) {
        EXPECT_TRUE(whole.res == kStatusDataError || whole.status == kLzmaStatusNeedsMoreInput)
            << "trial " << trial;
      }
    }
  }
}

} // namespace
} // namespace selvane::core
