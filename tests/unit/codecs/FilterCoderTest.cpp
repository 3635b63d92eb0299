// The filter coder's loop: carrying unconverted tails, ends inside a unit,
// the output size, buffer sizing, and failures of the filter and streams.
#include <gtest/gtest.h>

#include "TestStreams.h"
#include "codecs/FilterCoder.h"

using namespace selvane;
using namespace selvane::test;

namespace {

template <class Filter>
struct Wrapped {
  explicit Wrapped(bool encode = false) : coder(MakeObject<CFilterCoder>(encode)), filter(MakeObject<Filter>()) {
    coder->SetFilter(filter.get());
  }
  HRESULT Code(const Bytes &input, uint32_t chunk = UINT32_MAX, const uint64_t *outSize = nullptr,
               ICompressProgressInfo *progress = nullptr) {
    auto in = MakeObject<MemInStream>(input, chunk);
    return coder->Code(in.get(), out.get(), nullptr, outSize, progress);
  }
  CMyComPtr<CFilterCoder> coder;
  CMyComPtr<Filter> filter;
  CMyComPtr<MemOutStream> out = MakeObject<MemOutStream>();
};

using BranchLike = UnitFilter<5, false>;  // converts nothing under 5 bytes
using CipherLike = UnitFilter<16, true>;  // needs whole 16-byte blocks

} // namespace

TEST(FilterCoder, StreamsOfManyBuffersComeOutFullyConverted) {
  // Sizes around the 1 MiB buffer, with a unit that does not divide it, so
  // tails are carried between passes; the input arrives in odd pieces.
  for (size_t size : {size_t{0}, size_t{3}, size_t{0x100000 - 1}, size_t{0x100000 + 7}, size_t{0x300000 + 3}}) {
    Wrapped<BranchLike> w;
    auto progress = MakeObject<RecordingProgress>();
    const Bytes input = PatternBytes(size, static_cast<uint32_t>(size));
    ASSERT_EQ(w.Code(input, 70001, nullptr, progress.get()), kOk) << size;
    EXPECT_EQ(w.out->bytes, BranchLike::Apply(input)) << size;
    EXPECT_EQ(w.filter->inits, 1);
    if (!progress->outs.empty()) {
      EXPECT_EQ(progress->ins, progress->outs);
      // Reports need not include the last bytes, so the final one is held only to an upper bound;
      // for small inputs there may be no report at all.
      EXPECT_LE(progress->outs.back(), size);
    }
  }
}

TEST(FilterCoder, DataEndingInsideAUnitIsBadDataWhenDecoding) {
  Wrapped<CipherLike> w;
  // Twenty bytes are one full 16-byte block and a tail of 4, which a block cipher cannot decode.
  const Bytes input = PatternBytes(20);
  EXPECT_EQ(w.Code(input), kFalse);
  // The whole first block was converted and written before the tail failed.
  Bytes expected(input.begin(), input.begin() + 16);
  EXPECT_EQ(w.out->bytes, CipherLike::Apply(expected));
}

TEST(FilterCoder, EncodingPadsTheLastUnitWithZeros) {
  Wrapped<CipherLike> w(true);
  Bytes input = PatternBytes(20);
  ASSERT_EQ(w.Code(input), kOk);
  // The expected result is that of the input zero-filled from 20 to 32 bytes, the next multiple of
  // 16, so the output is longer than the input.
  input.resize(32, 0);
  EXPECT_EQ(w.out->bytes, CipherLike::Apply(input));
}

TEST(FilterCoder, OutputSizeCutsTheOutputExactly) {
  Wrapped<BranchLike> w;
  const Bytes input = PatternBytes(100);
  // Ten bytes are converted output, not input: the limit cuts after the filter has run over the
  // data.
  const uint64_t limit = 10;
  ASSERT_EQ(w.Code(input, UINT32_MAX, &limit), kOk);
  const Bytes converted = BranchLike::Apply(input);
  EXPECT_EQ(w.out->bytes, Bytes(converted.begin(), converted.begin() + 10));
}

TEST(FilterCoder, BufferIsTheSmallerSizeInWholePagesAndAtLeastOne) {
  const struct {
    // The smaller of the two sizes counts, rounded down to pages of 0x1000: 0x12345 becomes
    // 0x12000. 1000 would round to nothing, so it is raised to one page.
    uint32_t in, out, largest;
  } cases[] = {{1000, 0x80000, 0x1000}, {0x80000, 0x80000, 0x80000}, {0x12345, 0x200000, 0x12000}};
  for (const auto &c : cases) {
    Wrapped<BranchLike> w;
    w.coder->SetInBufSize(0, c.in);
    w.coder->SetOutBufSize(0, c.out);
    // One MiB of input exceeds all the buffer sizes tried, so the largest filter call shows the
    // full buffer.
    ASSERT_EQ(w.Code(PatternBytes(0x100000)), kOk);
    EXPECT_EQ(w.filter->largestCall, c.largest) << c.in;
  }
}

TEST(FilterCoder, FailuresOfFilterInitAndStreamsAreReturned) {
  {
    Wrapped<BranchLike> w;
    w.filter->initResult = kNotImpl;
    auto in = MakeObject<MemInStream>(PatternBytes(10));
    EXPECT_EQ(w.coder->Code(in.get(), w.out.get(), nullptr, nullptr, nullptr), kNotImpl);
    // The filter is initialised before any input is read, so its failure leaves the stream
    // untouched.
    EXPECT_EQ(in->reads, 0);
  }
  {
    Wrapped<BranchLike> w;
    auto in = MakeObject<MemInStream>(PatternBytes(5000), UINT32_MAX, 3000, kAbort);
    EXPECT_EQ(w.coder->Code(in.get(), w.out.get(), nullptr, nullptr, nullptr), kAbort);
  }
  {
    Wrapped<BranchLike> w;
    // Replacing the stream works because Wrapped passes whatever out holds at the time of the
    // call.
    w.out = MakeObject<MemOutStream>(UINT32_MAX, 100, kOutputCut);
    EXPECT_EQ(w.Code(PatternBytes(5000)), kOutputCut);
  }
  {
    Wrapped<BranchLike> w;
    auto progress = MakeObject<RecordingProgress>(0, kAbort);
    // The input is three times the 1 MiB buffer, so the loop makes several passes and is certain
    // to report progress, which fails from the first report on.
    EXPECT_EQ(w.Code(PatternBytes(0x300000), UINT32_MAX, nullptr, progress.get()), kAbort);
  }
}

TEST(FilterCoder, EveryCodeStartsTheFilterAfresh) {
  Wrapped<BranchLike> w;
  ASSERT_EQ(w.Code(PatternBytes(12)), kOk);
  ASSERT_EQ(w.Code(PatternBytes(12)), kOk);
  // A second Init shows that state from the first run is not carried over; the 24 bytes are both
  // outputs of 12 in the shared stream.
  EXPECT_EQ(w.filter->inits, 2);
  EXPECT_EQ(w.out->bytes.size(), 24u);
}
