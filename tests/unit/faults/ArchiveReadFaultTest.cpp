// A read error of the archive file in the middle of its packed data, through
// the whole extraction of one archive: the 7z handler, the folder decoder
// with its coders and threads, the item extraction callback writing real
// files and the console callback printing and counting. Whatever the folder
// and wherever the damaged spot lies, the run must stop with the read error
// reported and must not leave a file that looks complete but is not: the
// item it stopped in is deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "KnownArchives.h"
#include "LzmaStreams.h"
#include "MemoryInStream.h"
#include "ReaderTestUtil.h"
#include "TestPaths.h"
#include "archive/OpenedArchive.h"
#include "codecs/Codecs.h"
#include "console/ConsoleTexts.h"
#include "console/ExtractCallbackConsole.h"
#include "extract/ArchiveExtractCallback.h"
#include "platform/FileSystem.h"

using namespace selvane;
using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

// ERROR_READ_FAULT as a result code, what a failing disk read gives.
constexpr HRESULT kReadFault = FromSystemError(30);

KnownArchive TwoFolders() {
  return FilesArchive({{"first.bin", MixedData(40000, 1)}, {"second.bin", MixedData(50000, 2)}}, Method::kLzma, false);
}

KnownArchive SolidLzma() {
  return FilesArchive({{"a.txt", MixedData(3000, 3)}, {"b.bin", MixedData(90000, 4)}, {"c.txt", MixedData(5000, 5)}},
                      Method::kLzma, true);
}

// BCJ2 over LZMA2 and LZMA coders with four packed streams (main, call,
// jump, range coder), from another writer.
KnownArchive Bcj2Fixture() { return KnownFixture("archives/bcj2_lzma2_1.7z"); }

struct FaultCase {
  const char *name;
  std::function<KnownArchive()> archive;
  uint32_t packStream;  // the damaged spot lies in this packed stream
  uint32_t eighths;     // this many eighths into it
  // Items whose packed data lies wholly before the damaged spot: extracted in full.
  std::vector<std::string> completeItems;
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

const FaultCase kCases[] = {
    {"FirstFolderOfTwo", TwoFolders, 0, 4, {}},
    {"SecondFolderOfTwo", TwoFolders, 1, 4, {"first.bin"}},
    {"FirstByteOfTheSecondFolder", TwoFolders, 1, 0, {"first.bin"}},
    {"SolidFolderEarly", SolidLzma, 0, 1, {}},
    {"SolidFolderLate", SolidLzma, 0, 7, {"a.txt"}},
    {"MultiThreadLzma2FirstBlock", MultiBlockLzma2Archive, 0, 1, {}},
    {"MultiThreadLzma2LastBlock", MultiBlockLzma2Archive, 0, 7, {"one.bin", "two.bin"}},
    {"Bcj2MainStream", Bcj2Fixture, 0, 4, {}},
    {"Bcj2CallStream", Bcj2Fixture, 1, 4, {}},
    {"Bcj2JumpStream", Bcj2Fixture, 2, 4, {}},
    {"Bcj2RangeCoderStream", Bcj2Fixture, 3, 4, {}},
};

class ArchiveReadFault : public ::testing::TestWithParam<FaultCase> {
protected:
  // Opens the archive on a stream in memory, damages the spot, and extracts
  // every item as the extraction run does for one archive. Returns the result
  // that the console's archive summary received.
  HRESULT Extract(const KnownArchive &archive, uint64_t badSpot) {
    EXPECT_EQ(codecs_->LoadFormats(), kOk);
    stream_ = MakeObject<MemoryInStream>(archive.bytes);
    OpenRequest request;
    request.codecs = codecs_.get();
    request.stream = stream_.get();
    request.filePath = Utf8ToUtf16((scratch_ / "setup.7z").string());
    EXPECT_EQ(arc_.OpenStreamOrFile(request), kOk);
    stream_->FailReadsAt(badSpot, kReadFault);

    const UString outputFolder = Utf8ToUtf16((scratch_.path() / "out" / "").string());
    fs::create_directories(scratch_ / "out");
    ExtractionOptions options;
    options.outputFolder = outputFolder;
    CMyComPtr<CArchiveExtractCallback> callback = MakeObject<CArchiveExtractCallback>();
    callback->SetPolicies(OverwriteMode::kOverwriteAll, UpdateMode::kReplaceAll);
    EXPECT_EQ(console_->BeginArchive(request.filePath, false), kOk);
    callback->BeginExtraction(options, arc_, console_.get(), false, outputFolder);
    const HRESULT result = arc_.handler->Extract(nullptr, 0xFFFFFFFF, 0, callback.get());
    callback->EndExtraction();
    EXPECT_EQ(console_->FinishArchive(result), kOk);
    return result;
  }

  ScratchDir scratch_{"readfault"};
  CMyComPtr<CCodecs> codecs_ = MakeObject<CCodecs>();
  CMyComPtr<MemoryInStream> stream_;
  OpenedArchive arc_;
  AString out_, err_;
  CStdOutStream outStream_{&out_}, errStream_{&err_};
  StdInLineReader input_{[](void *, uint32_t, uint32_t &read) { read = 0; return true; }};
  CMyComPtr<CExtractCallbackConsole> console_ =
      MakeObject<CExtractCallbackConsole>(&outStream_, &errStream_, &outStream_, input_, false);
};

TEST_P(ArchiveReadFault, StopsWithTheReadErrorAndLeavesNoFileThatLooksComplete) {
  const FaultCase &c = GetParam();
  const KnownArchive archive = c.archive();
  const LoadResult loaded = LoadArchive(archive.bytes);
  ASSERT_EQ(loaded.load, kOk);
  const auto &db = loaded.db;
  ASSERT_LT(c.packStream, db.numPackStreams);
  const uint64_t badSpot =
      db.mainDataStart + db.packPositions[c.packStream] + db.PackStreamSize(c.packStream) * c.eighths / 8;

  EXPECT_EQ(Extract(archive, badSpot), kReadFault);
  EXPECT_GE(stream_->FailedReads(), 1u) << "the damaged spot was never read";

  // The run stops at the error: the console names it once, counts the
  // archive as failed and no single item as failed.
  EXPECT_EQ(err_, "\nERROR: " + Utf16ToUtf8(platform::GetSystemErrorText(static_cast<uint32_t>(kReadFault))) + "\n");
  EXPECT_EQ(out_.find(text::kAllExtracted), AString::npos);
  EXPECT_EQ(console_->NumArchivesWithErrors(), 1u);
  EXPECT_EQ(console_->NumItemErrors(), 0u);

  // In archive order: complete files, then nothing. The item whose data
  // stopped coming is deleted, so no cut-off start of it stays behind.
  bool stopped = false;
  for (const KnownItem &item : archive.items) {
    SCOPED_TRACE(item.name);
    const fs::path file = scratch_ / "out" / item.name;
    const bool mustBeComplete =
        std::find(c.completeItems.begin(), c.completeItems.end(), item.name) != c.completeItems.end();
    if (stopped || !fs::exists(file)) {
      EXPECT_FALSE(mustBeComplete);
      EXPECT_FALSE(fs::exists(file));
      stopped = true;
      continue;
    }
    EXPECT_EQ(ReadFileBytes(file), item.data);
  }
  EXPECT_TRUE(stopped) << "every item came out although its data could not be read";
}

INSTANTIATE_TEST_SUITE_P(Spots, ArchiveReadFault, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase> &info) { return info.param.name; });

} // namespace
