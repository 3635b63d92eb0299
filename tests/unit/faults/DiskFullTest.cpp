// A disk that fills up while the native self-extractor writes its items: the
// program runs with a limit on the size of any file it writes (the write that
// crosses it fails as on a full disk, and so does reserving the length of a
// larger file), or on a small tmpfs that really fills up (reserving the
// length succeeds there, as sparse files cost nothing, so the file must be
// deleted). The run must stop at that item, name the full disk, end with the
// archive error summary and exit code 2, and delete the item it stopped in,
// as a cut-off start of it would look like a complete file.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "ConsoleScreen.h"
#include "KnownArchives.h"
#include "LzmaStreams.h"
#include "NativeSfx.h"
#include "console/ConsoleTexts.h"
#include "platform/FileSystem.h"

using namespace selvane;
using namespace selvane::test;

namespace {

constexpr uint64_t kFree = 16 * 1024;

enum class Disk { kFileSizeLimit, kSmallTmpfs };

struct DiskFullCase {
  const char *name;
  Disk disk;  // with kFree bytes free for the items
  std::function<KnownArchive()> archive;
  const char *full;  // the item being written when the disk fills, or none
};

void PrintTo(const DiskFullCase &c, std::ostream *os) { *os << c.name; }

std::vector<KnownItem> SmallBigSmall(uint32_t seed) {
  return {{"small.txt", MixedData(1000, seed)}, {"big.bin", MixedData(100000, seed + 1)},
          {"after.txt", MixedData(500, seed + 2)}};
}

// BCJ2 over three coders, each on a thread of its own.
KnownArchive Bcj2Fixture() { return KnownFixture("archives/bcj2_lzma2_1.7z"); }

const DiskFullCase kCases[] = {
    {"StoredFileCrossesTheLimit", Disk::kFileSizeLimit,
     [] { return FilesArchive(SmallBigSmall(1), Method::kCopy, false); }, "big.bin"},
    {"CompressedFileCrossesTheLimit", Disk::kFileSizeLimit,
     [] { return FilesArchive(SmallBigSmall(4), Method::kLzma, false); }, "big.bin"},
    {"MiddleItemOfASolidFolderCrossesTheLimit", Disk::kFileSizeLimit,
     [] { return FilesArchive(SmallBigSmall(7), Method::kLzma2, true); }, "big.bin"},
    {"Bcj2FolderCrossesTheLimit", Disk::kFileSizeLimit, Bcj2Fixture, "x86exe"},
    // The decoder's worker threads must stop when the output fails.
    {"MultiThreadLzma2FolderCrossesTheLimit", Disk::kFileSizeLimit, MultiBlockLzma2Archive, "one.bin"},
    // Reaching the limit exactly is no error: the disk is not full yet.
    {"FileExactlyAtTheLimit", Disk::kFileSizeLimit,
     [] {
       return FilesArchive({{"exact.bin", MixedData(kFree, 10)}, {"after.txt", MixedData(700, 11)}}, Method::kLzma,
                           false);
     },
     nullptr},
    {"ReservedFileFillsTheDisk", Disk::kSmallTmpfs,
     [] { return FilesArchive(SmallBigSmall(12), Method::kLzma, false); }, "big.bin"},
    {"SolidFolderFillsTheDisk", Disk::kSmallTmpfs, [] { return FilesArchive(SmallBigSmall(15), Method::kLzma2, true); },
     "big.bin"},
    {"Bcj2FolderFillsTheDisk", Disk::kSmallTmpfs, Bcj2Fixture, "x86exe"},
};

class DiskFull : public ::testing::TestWithParam<DiskFullCase> {};

TEST_P(DiskFull, StopsAtTheItemNamesTheFullDiskAndDeletesTheItem) {
  const DiskFullCase &c = GetParam();
  const KnownArchive archive = c.archive();
  NativeSfx sfx(archive.bytes, "diskfull");
  RunResult r;
  if (c.disk == Disk::kFileSizeLimit) {
    RunOptions options;
    options.fileSizeLimit = kFree;
    r = sfx.Run({}, options);
  } else {
    const std::optional<RunResult> run = sfx.RunOnSmallDisk(kFree);
    if (!run) GTEST_SKIP() << "no tmpfs can be mounted here";
    r = *run;
  }
  ASSERT_FALSE(r.timedOut);
  const std::string out = Visible(r.out);
  const auto extracted = sfx.Extracted();

  if (!c.full) {
    EXPECT_EQ(r.exitCode, 0) << out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(out.find(text::kAllExtracted), std::string::npos) << out;
    for (const KnownItem &item : archive.items) EXPECT_EQ(extracted.at(item.name), item.data) << item.name;
    return;
  }

  // The full disk is named once on standard error; nothing is counted
  // against the item, and the program ends as for any archive with errors.
  EXPECT_EQ(r.exitCode, 2) << out << r.err;
  EXPECT_EQ(r.err, "\nERROR: " + Utf16ToUtf8(platform::GetSystemErrorText(platform::kErrorDiskFull)) + "\n");
  const std::string ending = std::string(text::kExtracting) + "- " + c.full + "\n\nArchive Errors\n";
  ASSERT_GE(out.size(), ending.size()) << out;
  EXPECT_EQ(out.substr(out.size() - ending.size()), ending) << out;

  bool reached = false;
  for (const KnownItem &item : archive.items) {
    SCOPED_TRACE(item.name);
    if (reached) {
      EXPECT_EQ(extracted.count(item.name), 0u) << "extraction went on after the disk was full";
    } else if (item.name == c.full) {
      reached = true;
      EXPECT_EQ(extracted.count(item.name), 0u) << "the item the disk filled up in was left behind";
    } else {
      EXPECT_EQ(extracted.at(item.name), item.data);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskFull, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DiskFullCase> &info) { return info.param.name; });

} // namespace
