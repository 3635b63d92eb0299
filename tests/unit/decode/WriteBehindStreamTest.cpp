// The stream between a folder's decoder and its output: bytes and progress
// reports reach the output in order and one call at a time, whether the
// output thread runs or not; the output's first error stops the hand-over and
// comes back to the decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "../codecs/TestStreams.h"
#include "LzmaStreams.h"
#include "decode/WriteBehindStream.h"

using namespace selvane;
using namespace selvane::test;
using selvane::NArchive::N7z::WriteBehindStream;

namespace {

constexpr HRESULT kDiskFull = static_cast<HRESULT>(0x80070070);

// Notes a call that begins while another one runs.
struct CallWatch {
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  void Enter() {
    if (inside.fetch_add(1) != 0) overlapped = true;
  }
  void Leave() { inside.fetch_sub(1); }
};

// A slow output, so that the writer runs ahead of it; counts the writes
// offered after it failed.
class WatchedOutput : public MemOutStream {
public:
  WatchedOutput(CallWatch &watch, size_t limit, HRESULT limitCode) : MemOutStream(UINT32_MAX, limit, limitCode), watch_(watch) {}
  HRESULT Write(const void *data, uint32_t size, uint32_t *processed) override {
    watch_.Enter();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (failed_) ++writesAfterFailure;
    const HRESULT result = MemOutStream::Write(data, size, processed);
    failed_ = failed_ || result != kOk;
    watch_.Leave();
    return result;
  }
  int writesAfterFailure = 0;

private:
  CallWatch &watch_;
  bool failed_ = false;
};

class WatchedProgress : public RecordingProgress {
public:
  WatchedProgress(CallWatch &watch, size_t failAt, HRESULT failCode) : RecordingProgress(failAt, failCode), watch_(watch) {}
  HRESULT ReportRatio(const uint64_t *inSize, const uint64_t *outSize) override {
    watch_.Enter();
    const HRESULT result = RecordingProgress::ReportRatio(inSize, outSize);
    watch_.Leave();
    return result;
  }

private:
  CallWatch &watch_;
};

struct Pipeline {
  CallWatch watch;
  CMyComPtr<WatchedOutput> output;
  CMyComPtr<WatchedProgress> progress;
  CMyComPtr<WriteBehindStream> stream;
  // The progress fails with kAbort from report number `failAt` on.
  Pipeline(bool start, size_t limit = SIZE_MAX, HRESULT limitCode = kFail, size_t failAt = SIZE_MAX)
      : output(MakeObject<WatchedOutput>(watch, limit, limitCode)),
        progress(MakeObject<WatchedProgress>(watch, failAt, kAbort)),
        stream(MakeObject<WriteBehindStream>(output.get(), progress.get())) {
    if (start) stream->Start();
  }
};

// Writes `data` in pieces of the given sizes in turn, with a progress report
// after each; returns the first failure of a call.
HRESULT Feed(WriteBehindStream &stream, const std::string &data, std::initializer_list<uint32_t> pieces) {
  size_t pos = 0;
  for (size_t k = 0; pos < data.size(); ++k) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(pieces.begin()[k % pieces.size()], data.size() - pos));
    RINOK(WriteFully(&stream, data.data() + pos, n));
    pos += n;
    const uint64_t in = k, out = pos;
    RINOK(stream.ReportRatio(&in, &out));
  }
  return kOk;
}

TEST(WriteBehindStream, BytesAndReportsArriveInOrderAndOneCallAtATime) {
  const std::string data = MixedData((3u << 20) + 123, 5);
  for (const bool start : {true, false}) {
    SCOPED_TRACE(start ? "output thread" : "straight through");
    Pipeline s(start);
    ASSERT_EQ(Feed(*s.stream, data, {1, 7, 100000, 1u << 18, (1u << 18) + 1, 3u << 20}), kOk);
    ASSERT_EQ(s.stream->Drain(), kOk);
    // Drain returns only once no call into the output or progress runs.
    EXPECT_EQ(s.watch.inside.load(), 0);
    EXPECT_FALSE(s.watch.overlapped.load());
    EXPECT_TRUE(std::string(s.output->bytes.begin(), s.output->bytes.end()) == data);
    ASSERT_FALSE(s.progress->outs.empty());
    EXPECT_TRUE(std::is_sorted(s.progress->outs.begin(), s.progress->outs.end()));
    EXPECT_EQ(s.progress->outs.back(), data.size());

    // The next run goes on through the same stream.
    ASSERT_EQ(Feed(*s.stream, "tail", {4}), kOk);
    ASSERT_EQ(s.stream->Drain(), kOk);
    EXPECT_EQ(s.output->bytes.size(), data.size() + 4);
  }
}

TEST(WriteBehindStream, TheFirstErrorStopsTheHandOverAndComesBack) {
  const std::string data = MixedData(2u << 20, 6);
  struct Case {
    const char *what;
    size_t limit;
    HRESULT limitCode;
    size_t failAt;
    HRESULT expected;
  };
  const Case cases[] = {
      {"the disk is full", 300000, kDiskFull, SIZE_MAX, kDiskFull},
      {"the user stops", SIZE_MAX, kFail, 0, kAbort},
      {"the requested items are complete", 5, kOutputCut, SIZE_MAX, kOutputCut},
  };
  for (const bool start : {true, false}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (start ? ", output thread" : ", straight through"));
      Pipeline s(start, c.limit, c.limitCode, c.failAt);
      const HRESULT fed = Feed(*s.stream, data, {65536});
      const HRESULT drained = s.stream->Drain();
      // The writer learns of the error at a later call or at the end.
      EXPECT_TRUE(fed == c.expected || (start && fed == kOk)) << std::hex << fed;
      if (start) {
        EXPECT_EQ(drained, c.expected);
      }
      EXPECT_FALSE(s.watch.overlapped.load());
      // Nothing after the failure was offered to the output.
      EXPECT_EQ(s.output->writesAfterFailure, 0);
      const std::string written(s.output->bytes.begin(), s.output->bytes.end());
      if (c.limit != SIZE_MAX) {
        EXPECT_EQ(written.size(), c.limit);
      }
      EXPECT_TRUE(written == data.substr(0, written.size()));
    }
  }
}

} // namespace
