/*
 * Exercises the stream objects and their reference counting, from interface lookup through short
 * reads, limits and fixed buffers to real files on disk. A read may return fewer bytes than asked
 * and still give kOk, so code that needs a full buffer goes through ReadFully or ReadExactly,
 * which repeat the call. An in-memory source that deals out its data in small chunks lets the
 * tests force such short reads and see whether the source was called. The file test writes,
 * truncates and reads back files in a scratch folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/FileStreams.h"
#include "archive/LimitedStreams.h"
#include "TestPaths.h"

using namespace selvane;

namespace {

// An in-memory source that returns at most `chunk` bytes per call and counts calls.
class ChunkedSource : public CMyUnknownImp<ISequentialInStream> {
public:
  ChunkedSource(std::string data, uint32_t chunk) : data_(std::move(data)), chunk_(chunk) {}
  HRESULT Read(void *buf, uint32_t size, uint32_t *processed) override {
    ++calls;
    // The smallest of the request, the chunk and what is left. pos_ never passes the end, so the
    // subtraction cannot wrap, and at the end n is 0 with kOk, which tells a reading loop to stop.
    uint32_t n = std::min<uint32_t>({size, chunk_, static_cast<uint32_t>(data_.size() - pos_)});
    std::memcpy(buf, data_.data() + pos_, n);
    pos_ += n;
    if (processed) *processed = n;
    return kOk;
  }
  int calls = 0;

private:
  std::string data_;
  uint32_t chunk_;
  size_t pos_ = 0;
};

UString Wide(const std::filesystem::path &p) { return Utf8ToUtf16(p.string()); }

} // namespace

TEST(ObjectModel, QueryInterfaceAnswersOnlyTheListedInterfaces) {
  auto file = MakeObject<CInFileStream>();
  CMyComPtr<IInStream> asIn;
  CMyComPtr<IUnknown> asUnknown;
  CMyComPtr<ISequentialInStream> asSequential;
  EXPECT_EQ(file->QueryInterface(IInStream::kIid, reinterpret_cast<void **>(asIn.ReceiveOut())), kOk);
  EXPECT_EQ(file->QueryInterface(IUnknown::kIid, reinterpret_cast<void **>(asUnknown.ReceiveOut())), kOk);
  // Both queries must lead to the same address, since the IUnknown pointer stands for the object's
  // identity.
  EXPECT_EQ(static_cast<void *>(asIn.get()), static_cast<void *>(asUnknown.get()));
  // Starts out non-null so that the check below proves a refused query clears the pointer.
  void *raw = reinterpret_cast<void *>(1);
  EXPECT_EQ(file->QueryInterface(ISequentialInStream::kIid, &raw), kNoInterface);
  EXPECT_EQ(raw, nullptr);

  auto stdIn = MakeObject<CStdInFileStream>();
  EXPECT_EQ(stdIn->QueryInterface(ISequentialInStream::kIid, &raw), kNoInterface);
  EXPECT_EQ(stdIn->QueryInterface(IUnknown::kIid, reinterpret_cast<void **>(asUnknown.ReceiveOut())), kOk);
}

TEST(ObjectModel, ReferencesAreCountedAcrossFaces) {
  auto file = MakeObject<CInFileStream>();
  CMyComPtr<IStreamGetSize> size;
  ASSERT_EQ(file.QueryInterface(size), kOk);
  // file and size hold one reference each, so this makes three. The Release through the other
  // interface brings the same counter back to two, which the smart pointers give up themselves.
  EXPECT_EQ(file->AddRef(), 3u);
  EXPECT_EQ(size->Release(), 2u);
}

TEST(Streams, ReadFullyLoopsOverShortReadsAndReadExactlyReportsShortage) {
  // The 10 bytes arrive as 3 + 3 + 3 + 1. n carries the buffer's capacity in and the number of
  // bytes read out.
  auto src = MakeObject<ChunkedSource>("0123456789", 3);
  char buf[16] = {};
  size_t n = sizeof(buf);
  EXPECT_EQ(ReadFully(src.get(), buf, &n), kOk);
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(std::string(buf, 10), "0123456789");

  auto short_ = MakeObject<ChunkedSource>("abc", 2);
  char buf2[5] = {};
  // Running short gives kFalse, and the bytes that did arrive are still in the buffer.
  EXPECT_EQ(ReadExactly(short_.get(), buf2, 5), kFalse);
  EXPECT_EQ(std::string(buf2, 3), "abc");
}

TEST(Streams, LimitedStreamStopsAtItsLimitAndNeverTouchesSourceAtZero) {
  auto src = MakeObject<ChunkedSource>("abcdef", 100);
  auto limited = MakeObject<CLimitedSequentialInStream>();
  limited->Init(src.get(), 0);
  char buf[8];
  // Set to 99 so that the zero below must have been written by Read.
  uint32_t got = 99;
  EXPECT_EQ(limited->Read(buf, 8, &got), kOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(src->calls, 0);

  // The source was not touched with the limit at 0, so it still begins at "a". It would hand out
  // all six bytes at once, so the cut after four is the limit's doing.
  limited->Init(src.get(), 4);
  size_t n = sizeof(buf);
  EXPECT_EQ(ReadFully(limited.get(), buf, &n), kOk);
  EXPECT_EQ(std::string(buf, n), "abcd");
}

TEST(Streams, BufPtrOutStreamFillsThenFails) {
  char buf[10];
  auto out = MakeObject<CBufPtrSeqOutStream>();
  out->Init(buf, 10);
  uint32_t put = 0;
  const char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(out->Write(data, 8, &put), kOk);
  EXPECT_EQ(put, 8u);
  // Only 2 of the 10 bytes are free, so the write is cut short but succeeds. Once the buffer is
  // full, a write of one byte fails and an empty one does not.
  EXPECT_EQ(out->Write(data, 8, &put), kOk);
  EXPECT_EQ(put, 2u);
  EXPECT_EQ(out->Write(data, 1, &put), kFail);
  EXPECT_EQ(put, 0u);
  EXPECT_EQ(out->Write(data, 0, &put), kOk);
}

TEST(Streams, FileStreamsRoundTripWithCappedReadsAndSetSize) {
  test::ScratchDir dir("streams");
  const std::string big(10 << 20, 'x');
  {
    // The inner scope releases the stream before the file's size is checked on disk.
    auto out = MakeObject<COutFileStream>();
    ASSERT_TRUE(out->Create(Wide(dir / "f"), platform::kCreateAlways));
    EXPECT_EQ(WriteFully(out.get(), big.data(), big.size()), kOk);
    EXPECT_EQ(out->ProcessedSize(), big.size());
    EXPECT_EQ(out->SetSize(100), kOk);
    uint64_t pos = 0;
    EXPECT_EQ(out->Seek(0, kSeekCur, &pos), kOk);
    EXPECT_EQ(pos, big.size());  // SetSize moves back to where it was
    EXPECT_EQ(out->Seek(0, 3, &pos), kInvalidFunction);
  }
  EXPECT_EQ(std::filesystem::file_size(dir / "f"), 100u);

  test::WriteFileBytes(dir / "g", big);
  auto in = MakeObject<CInFileStream>();
  ASSERT_TRUE(in->Open(Wide(dir / "g")));
  std::string buf(big.size(), '\0');
  uint32_t got = 0;
  EXPECT_EQ(in->Read(&buf[0], static_cast<uint32_t>(buf.size()), &got), kOk);
  // A single Read gives at most 4 MiB, so ReadFully below needs 4 + 4 + 2 for the 10 MiB.
  EXPECT_EQ(got, 4u << 20);
  EXPECT_EQ(in->Seek(0, kSeekSet, nullptr), kOk);
  size_t n = buf.size();
  EXPECT_EQ(ReadFully(in.get(), &buf[0], &n), kOk);
  EXPECT_EQ(n, big.size());
  EXPECT_EQ(in->Read(&buf[0], 0, &got), kOk);
  EXPECT_EQ(got, 0u);
  uint64_t size = 0;
  EXPECT_EQ(in->GetSize(&size), kOk);
  EXPECT_EQ(size, big.size());
}
