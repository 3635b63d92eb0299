// The "Copy" method: block-wise pass-through, output size, and how read and
// write failures end it.
#include <gtest/gtest.h>

#include "TestStreams.h"
#include "codecs/CopyCoder.h"

using namespace selvane;
using namespace selvane::test;
using selvane::NCompress::CCopyCoder;

// Runs CCopyCoder between in-memory streams and checks the bytes copied, the progress reports, the
// consumed count and the result code. The stream doubles can shorten reads and writes or fail at a
// set position, which is how the tests reach the partial transfers and error paths of the copy
// loop.
TEST(CopyCoder, CopiesInBlocksAndReportsProgressAfterEach) {
  auto copy = MakeObject<CCopyCoder>();
  const Bytes input = PatternBytes(300 * 1024);
  auto in = MakeObject<MemInStream>(input);
  auto out = MakeObject<MemOutStream>();
  auto progress = MakeObject<RecordingProgress>();
  ASSERT_EQ(copy->Code(in.get(), out.get(), nullptr, nullptr, progress.get()), kOk);
  EXPECT_EQ(out->bytes, input);
  EXPECT_EQ(progress->outs, (std::vector<uint64_t>{128 * 1024, 256 * 1024, 300 * 1024}));
  EXPECT_EQ(progress->ins, progress->outs);
  EXPECT_EQ(in->reads, 4);  // the last read of 0 bytes ends the copy
  uint64_t processed = 0;
  ASSERT_EQ(copy->GetInStreamProcessedSize(&processed), kOk);
  EXPECT_EQ(processed, input.size());
}

TEST(CopyCoder, OutputSizeStopsTheCopy) {
  const Bytes input = PatternBytes(1000);
  // The sizes cover nothing, one byte, both sides of the input's end, and far beyond it. A size of
  // 5000 over 1000 bytes of input still ends with kOk, and a size of 0 must not touch the input.
  for (uint64_t size : {uint64_t{0}, uint64_t{1}, uint64_t{999}, uint64_t{1000}, uint64_t{5000}}) {
    auto copy = MakeObject<CCopyCoder>();
    auto in = MakeObject<MemInStream>(input, 100);
    // Reads bring up to 100 bytes and writes take at most 33, so one block needs several writes.
    auto out = MakeObject<MemOutStream>(33);
    ASSERT_EQ(copy->Code(in.get(), out.get(), nullptr, &size, nullptr), kOk);
    EXPECT_EQ(out->bytes, Bytes(input.begin(), input.begin() + std::min<uint64_t>(size, 1000)));
    if (size == 0) {
      EXPECT_EQ(in->reads, 0);
    }
  }
}

TEST(CopyCoder, ReadFailurePassesOnWhatArrivedFirst) {
  auto copy = MakeObject<CCopyCoder>();
  const Bytes input = PatternBytes(1000);
  // The failure comes at byte 700, inside the third piece of 300. The 100 bytes before it must
  // still be written, although Code returns kAbort.
  auto in = MakeObject<MemInStream>(input, 300, 700, kAbort);
  auto out = MakeObject<MemOutStream>();
  EXPECT_EQ(copy->Code(in.get(), out.get(), nullptr, nullptr, nullptr), kAbort);
  EXPECT_EQ(out->bytes, Bytes(input.begin(), input.begin() + 700));
}

TEST(CopyCoder, WriteEndingsAreReturned) {
  const struct {
    // A write that takes nothing yet reports kOk must become kFail, since repeating it would never
    // make progress. Other codes come back unchanged.
    HRESULT limitCode, expected;
  } cases[] = {{kOk, kFail}, {kOutputCut, kOutputCut}, {kNotImpl, kNotImpl}};
  for (const auto &c : cases) {
    auto copy = MakeObject<CCopyCoder>();
    auto in = MakeObject<MemInStream>(PatternBytes(1000));
    auto out = MakeObject<MemOutStream>(UINT32_MAX, 10, c.limitCode);
    EXPECT_EQ(copy->Code(in.get(), out.get(), nullptr, nullptr, nullptr), c.expected);
    EXPECT_EQ(out->bytes.size(), 10u);
  }
}

TEST(CopyCoder, WithoutOutputItOnlyCounts) {
  auto copy = MakeObject<CCopyCoder>();
  auto in = MakeObject<MemInStream>(PatternBytes(5000), 1234);
  ASSERT_EQ(copy->Code(in.get(), nullptr, nullptr, nullptr, nullptr), kOk);
  uint64_t processed = 0;
  copy->GetInStreamProcessedSize(&processed);
  EXPECT_EQ(processed, 5000u);
}
