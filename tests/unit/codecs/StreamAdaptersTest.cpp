// The adapters through which core code reads, writes and reports progress:
// short transfers pass through, failures reach the core as a status and stay
// available to the coder as the real result code.
#include <gtest/gtest.h>

#include "TestStreams.h"
#include "codecs/ByteInputAdapter.h"
#include "codecs/OutputAdapter.h"
#include "codecs/ProgressAdapter.h"
#include "codecs/SequentialInAdapter.h"

using namespace selvane;
using namespace selvane::test;

namespace {
// The tests put each adapter in front of a scripted in-memory stream or progress recorder and
// check both sides of a failure: the core status the adapter returns and the original code it
// keeps in LastResult. Short transfers and the point of failure are set through the constructor
// arguments of the fakes, so the byte counts follow from simple arithmetic. The cast is needed
// because the value does not fit a positive signed 32-bit result code.
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005);
}

TEST(ProgressAdapter, ForwardsCountsAndTurnsAllOnesIntoUnknown) {
  auto progress = MakeObject<RecordingProgress>();
  ProgressAdapter adapter(progress.get());
  EXPECT_EQ(adapter.Progress(10, 20), core::kStatusOk);
  // All ones is the core's way to say that a count is not known; only that count is affected, and
  // the other one is still passed on.
  EXPECT_EQ(adapter.Progress(~uint64_t{0}, 30), core::kStatusOk);
  ASSERT_EQ(progress->ins.size(), 2u);
  EXPECT_EQ(progress->ins[0], 10u);
  EXPECT_EQ(progress->outs[0], 20u);
  EXPECT_EQ(progress->ins[1], UINT64_MAX);  // reached the progress as null
  EXPECT_EQ(progress->outs[1], 30u);

  // Without a progress object a report succeeds and does nothing, so the core need not check for
  // one.
  ProgressAdapter none(nullptr);
  EXPECT_EQ(none.Progress(1, 2), core::kStatusOk);
}

TEST(ProgressAdapter, FailureStopsTheCoreAndKeepsTheRealCode) {
  for (HRESULT code : {kAbort, kAccessDenied}) {
    // Failing from report 0 on means that the very first report returns the code.
    auto progress = MakeObject<RecordingProgress>(0, code);
    ProgressAdapter adapter(progress.get());
    // Both codes become one core status, so LastResult is the only way to learn which of them
    // stopped the work.
    EXPECT_EQ(adapter.Progress(1, 1), core::kStatusProgressError);
    EXPECT_EQ(adapter.LastResult(), code);
  }
}

TEST(SequentialInAdapter, ShortReadsAreCountedAndFailuresKept) {
  // At most 30 bytes per read and a failure at 70: the reads deliver 30, 30 and then 10 together
  // with the error.
  auto source = MakeObject<MemInStream>(PatternBytes(100), 30, 70, kAccessDenied);
  SequentialInAdapter adapter(source.get());
  uint8_t buf[100];
  size_t size = sizeof(buf);
  EXPECT_EQ(adapter.Read(buf, &size), core::kStatusOk);
  EXPECT_EQ(size, 30u);
  // The size goes in as capacity and comes out as the count delivered, so it must be reset before
  // each read; otherwise the next read would ask for only 30 bytes.
  size = sizeof(buf);
  EXPECT_EQ(adapter.Read(buf, &size), core::kStatusOk);
  size = sizeof(buf);
  // The failing read still delivers the 10 bytes that arrived with it.
  EXPECT_EQ(adapter.Read(buf, &size), core::kStatusReadError);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(adapter.Processed(), 70u);
  EXPECT_EQ(adapter.LastResult(), kAccessDenied);

  // Fails at once with no bytes. An abort maps to the progress status, not the read error, so the
  // core sees a cancelled run as such.
  auto aborting = MakeObject<MemInStream>(PatternBytes(10), 30, 0, kAbort);
  SequentialInAdapter abortAdapter(aborting.get());
  size = sizeof(buf);
  EXPECT_EQ(abortAdapter.Read(buf, &size), core::kStatusProgressError);
}

TEST(OutputAdapter, WritesWholeBlocksThroughShortWrites) {
  // Seven bytes per write, so the 50 bytes take eight writes, the last of one byte.
  auto sink = MakeObject<MemOutStream>(7);
  OutputAdapter adapter(sink.get());
  const Bytes data = PatternBytes(50);
  EXPECT_EQ(adapter.Write(data.data(), data.size()), 50u);
  EXPECT_EQ(sink->bytes, data);
  EXPECT_EQ(adapter.Written(), 50u);
  EXPECT_EQ(adapter.LastResult(), kOk);
}

TEST(OutputAdapter, FailureReportsNothingWrittenAndKeepsTheCode) {
  for (HRESULT code : {kAccessDenied, kOutputCut}) {
    // The first write puts 20 bytes into the sink and succeeds; the next finds no room and fails.
    auto sink = MakeObject<MemOutStream>(UINT32_MAX, 20, code);
    OutputAdapter adapter(sink.get());
    const Bytes data = PatternBytes(50);
    // The 20 bytes already in the sink are not reported: a block counts as written in full or not
    // at all, in Written as well.
    EXPECT_EQ(adapter.Write(data.data(), data.size()), 0u);
    EXPECT_EQ(adapter.LastResult(), code);
    EXPECT_EQ(adapter.Written(), 0u);
  }
}

TEST(ByteInputAdapter, RefillsAcrossShortReadsThenGivesZeroWithExtra) {
  const Bytes data = PatternBytes(100);
  auto source = MakeObject<MemInStream>(data, 13);
  ByteInputAdapter input;
  // The buffer must exist before Init hands over the stream.
  ASSERT_TRUE(input.Alloc(32));
  input.Init(source.get());
  for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(input.ReadByte(), data[i]) << i;
  EXPECT_FALSE(input.Extra());
  EXPECT_EQ(input.Processed(), 100u);
  // Reading past the end yields zero, which could also be a data byte, so Extra is what tells them
  // apart. It turns true only on this read, not when the last real byte is taken.
  EXPECT_EQ(input.ReadByte(), 0);
  EXPECT_TRUE(input.Extra());
  EXPECT_EQ(input.LastResult(), kOk);
  EXPECT_EQ(input.ReadByte(), 0);
}

TEST(ByteInputAdapter, ReadErrorDeliversWhatArrivedThenStops) {
  const Bytes data = PatternBytes(100);
  // A read of 64 would cross the failure point at 40, so the 40 bytes and the error arrive in the
  // same call.
  auto source = MakeObject<MemInStream>(data, 64, 40, kAccessDenied);
  ByteInputAdapter input;
  ASSERT_TRUE(input.Alloc(64));
  input.Init(source.get());
  for (size_t i = 0; i < 40; ++i) ASSERT_EQ(input.ReadByte(), data[i]) << i;
  EXPECT_EQ(input.ReadByte(), 0);
  // Extra is set at a plain end of input as well; LastResult shows whether the stream ended or
  // failed.
  EXPECT_TRUE(input.Extra());
  EXPECT_EQ(input.LastResult(), kAccessDenied);
  const int readsAfterFailure = source->reads;
  EXPECT_EQ(input.ReadByte(), 0);
  EXPECT_EQ(source->reads, readsAfterFailure);  // no further reads after a failure
}
