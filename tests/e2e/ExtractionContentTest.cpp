// What the self-extractor writes under Wine: archives made by bsdtar and by the
// test writer (Copy, LZMA, LZMA2; solid and not) extract to exactly their
// bytes, with empty files, folders, non-ASCII names, stored modification times
// and read-only/hidden attributes; thousands of small files; items above
// 4 MiB and one of 100 MiB; `t` decodes everything and writes nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <map>

#include "LzmaStreams.h"
#include "TestArchive.h"
#include "SfxHarness.h"
#include "console/ConsoleTexts.h"

using namespace selvane;
using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

// 7z times count 100 ns steps from 1601-01-01.
constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ull;
// 1500000000 gives 116444736000000000 + 15000000000000000 = 131444736000000000. Whole seconds give
// ticks that divide by 10^7, so the nanoseconds read back must be 0.
uint64_t FileTimeOf(int64_t unixSeconds) { return kUnixEpochInFileTime + uint64_t(unixSeconds) * 10000000ull; }

// Modification time in whole seconds and nanoseconds as Linux sees it.
struct timespec MTimeOf(const fs::path &p) {
  // A file that is missing yields {-1, -1}, which equals no time used in these tests, so the
  // caller's comparison fails with the path instead of an exception.
  struct stat st{};
  if (stat(p.c_str(), &st) != 0) return {-1, -1};
  return st.st_mtim;
}

// Wine shows the Windows read-only attribute on the Linux side as missing write permission, so the
// owner's write bit is enough to tell.
bool IsReadOnlyOnDisk(const fs::path &p) {
  return (fs::status(p).permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Empty data without a trailing '/' means an empty file. WriterArchive applies readOnly just to
// files with data, so setting it on an empty file would make the attribute check fail there.
struct SampleFile {
  const char *path;  // '/'-separated; a trailing '/' marks a folder
  std::string data;
  int64_t mtime;     // Unix seconds
  bool readOnly;
};

// `count` blocks of `blockSize` bytes that differ only in a stamped counter:
// they pack small (so encoders are quick), yet a block written at the wrong
// place or twice is caught.
std::string StampedBlocks(size_t blockSize, uint32_t count, uint32_t seed) {
  // The stamp is ten digits long and replaces the block's first ten characters, so the block keeps
  // its size: block 79 starts with 1000000079. blockSize must be at least 10, or substr throws.
  const std::string block = MixedData(blockSize, seed);
  std::string all;
  all.reserve(blockSize * count);
  for (uint32_t i = 0; i < count; ++i) all += std::to_string(1000000000u + i) + block.substr(10);
  return all;
}

// A small tree with everything a payload tends to hold.
std::vector<SampleFile> SampleTree() {
  // A folder must come before its contents: BsdtarArchive creates entries in this order and sets
  // their times in reverse. bin/large.bin is 80 blocks of 64 KiB, 5 MiB in all, which puts it
  // above the 4 MiB mark.
  return {
      {"readme.txt", "read me first\r\n", 1500000000, false},
      {"bin/", "", 1500000100, false},
      {"bin/tool.dat", MixedData(70000, 1), 1400000000, true},
      {"bin/large.bin", StampedBlocks(64u << 10, 80, 2), 1300000000, false},
      {"empty.txt", "", 1200000000, false},
      {"docs/", "", 1500000200, false},
      {"docs/empty-folder/", "", 1500000300, false},
      {"docs/\xC3\xBC" "ber \xE4\xB8\xAD\xE6\x96\x87.txt", "non-ascii name", 1600000000, false},
  };
}

// Uses the form of SfxHarness::Extracted, which lists folders as "<dir>" without a trailing slash.
// Parent folders are not derived from file paths, so every folder expected on disk needs its own
// entry in the list.
std::map<std::string, std::string> ExpectedTree(const std::vector<SampleFile> &files) {
  std::map<std::string, std::string> tree;
  for (const SampleFile &f : files) {
    std::string path = f.path;
    if (path.back() == '/') {
      path.pop_back();
      tree[path] = "<dir>";
    } else {
      tree[path] = f.data;
    }
  }
  return tree;
}

// Folder times are checked too, which catches an extractor that sets a folder's time and then
// writes files into it. The read-only flag is compared for files alone.
void ExpectTimesAndAttributes(const fs::path &root, const std::vector<SampleFile> &files) {
  for (const SampleFile &f : files) {
    std::string path = f.path;
    if (path.back() == '/') path.pop_back();
    const struct timespec t = MTimeOf(root / path);
    EXPECT_EQ(t.tv_sec, f.mtime) << path;
    EXPECT_EQ(t.tv_nsec, 0) << path;
    if (f.path[std::strlen(f.path) - 1] != '/') {
      EXPECT_EQ(IsReadOnlyOnDisk(root / path), f.readOnly) << path;
    }
  }
}

// std::system returns a wait status, not an exit code. A shell that could not be started and a
// command ended by a signal both become -1, so 0 means the command really succeeded.
int Shell(const std::string &command) {
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The sample tree on disk with its times and permissions, packed by bsdtar.
std::string BsdtarArchive(const std::vector<SampleFile> &files, const char *compression) {
  // The archive is written next to the tree, not inside it, so bsdtar does not pack its own
  // output. Packing "." from within the tree keeps the stored names relative to it.
  ScratchDir source("bsdtar-src");
  const fs::path tree = source / "tree";
  fs::create_directories(tree);
  for (const SampleFile &f : files) {
    const fs::path p = tree / f.path;
    if (std::string(f.path).back() == '/')
      fs::create_directories(p);
    else
      WriteFileBytes(p, f.data);
  }
  // Deepest first, so setting a folder's time is not undone by its children.
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    const struct timespec times[2] = {{it->mtime, 0}, {it->mtime, 0}};
    utimensat(AT_FDCWD, (tree / it->path).c_str(), times, 0);
    // Write permission is taken away after the contents are written. Changing permissions leaves
    // the modification time alone, so the time set just before stays.
    if (it->readOnly) fs::permissions(tree / it->path, fs::perms::owner_write | fs::perms::group_write |
                                                           fs::perms::others_write, fs::perm_options::remove);
  }
  const fs::path archive = source / "x.7z";
  const std::string command = std::string("bsdtar --format 7zip --options 7zip:compression=") + compression +
                              " -cf '" + archive.string() + "' -C '" + tree.string() + "' . 2>&1";
  // 2>&1 puts bsdtar's messages into the test's output. Throwing here fails the one case being
  // run, with the command in the message.
  if (Shell(command) != 0) throw std::runtime_error("bsdtar failed: " + command);
  return ReadFileBytes(archive);
}

// The sample tree through the test writer: every file in a folder of its
// own, or all files in one solid folder.
std::string WriterArchive(const std::vector<SampleFile> &files, Method method, bool solid) {
  // Folders and empty files have no stream, so they are left out of solidFiles. In the solid case
  // the nth stream belongs to the nth AddStreamItem call; both loops walk the files in the same
  // order with the same condition, which keeps contents and names paired.
  SevenZipWriter w;
  std::vector<std::pair<UString, std::string>> solidFiles;
  for (const SampleFile &f : files)
    if (std::string(f.path).back() != '/' && !f.data.empty()) solidFiles.push_back({U(f.path), f.data});
  if (solid) w.AddFolder(MakeFolder(method, [&] {
    std::vector<std::string> contents;
    for (const auto &f : solidFiles) contents.push_back(f.second);
    return contents;
  }()));
  for (const SampleFile &f : files) {
    std::string path = f.path;
    // Points at the item just added and is used before the next Add call, so later growth of the
    // writer's list cannot matter.
    SzItem *item;
    if (path.back() == '/') {
      path.pop_back();
      item = &w.AddDirectory(U(path.c_str()));
      item->attrib = 0x10;
    } else if (f.data.empty()) {
      item = &w.AddEmptyFile(U(f.path));
      item->attrib = 0x20;
    } else {
      item = solid ? &w.AddStreamItem(U(f.path)) : &w.AddFile(U(f.path), f.data, method);
      item->attrib = f.readOnly ? 0x21 : 0x20;
    }
    item->mTime = FileTimeOf(f.mtime);
  }
  return w.Build();
}

// The archive is made by a function, so bsdtar and the encoders run inside the test that needs
// them and not while the tests are being registered.
struct ContentCase {
  const char *name;
  std::function<std::string(const std::vector<SampleFile> &)> make;
};

class ArchiveContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ArchiveContent, ExtractsExactBytesTimesAndAttributesAndTestsWithoutWriting) {
  const std::vector<SampleFile> files = SampleTree();
  SfxHarness sfx;
  sfx.Append(GetParam().make(files));

  // Testing comes first, while the folder is still empty; after an extraction, an empty result
  // could no longer show that `t` writes nothing.
  RunResult r = sfx.Run({"t"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(sfx.Extracted().empty());
  EXPECT_NE(Visible(r.out).find(std::string(text::kExtracting) + "T "), std::string::npos);
  EXPECT_NE(Visible(r.out).find(text::kAllExtracted), std::string::npos);

  r = sfx.Run({"x"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(sfx.Extracted(), ExpectedTree(files));
  ExpectTimesAndAttributes(sfx.dir(), files);
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Writers, ArchiveContent,
    ::testing::Values(
        ContentCase{"BsdtarLzma2", [](const auto &f) { return BsdtarArchive(f, "lzma2"); }},
        ContentCase{"BsdtarLzma1", [](const auto &f) { return BsdtarArchive(f, "lzma1"); }},
        ContentCase{"BsdtarStore", [](const auto &f) { return BsdtarArchive(f, "store"); }},
        ContentCase{"CopyPerFile", [](const auto &f) { return WriterArchive(f, Method::kCopy, false); }},
        ContentCase{"CopySolid", [](const auto &f) { return WriterArchive(f, Method::kCopy, true); }},
        ContentCase{"LzmaPerFile", [](const auto &f) { return WriterArchive(f, Method::kLzma, false); }},
        ContentCase{"LzmaSolid", [](const auto &f) { return WriterArchive(f, Method::kLzma, true); }},
        ContentCase{"Lzma2PerFile", [](const auto &f) { return WriterArchive(f, Method::kLzma2, false); }},
        ContentCase{"Lzma2Solid", [](const auto &f) { return WriterArchive(f, Method::kLzma2, true); }}),
    [](const ::testing::TestParamInfo<ContentCase> &info) { return std::string(info.param.name); });

TEST(ArchiveAttributes, ReadOnlyAndHiddenComeFromTheArchive) {
  SevenZipWriter w;
  w.AddFile(U("plain.txt"), "p").attrib = 0x20;
  w.AddFile(U("ro.txt"), "r").attrib = 0x21;
  w.AddFile(U("hidden.txt"), "h").attrib = 0x22;
  w.AddFile(U("both.txt"), "b").attrib = 0x23;
  // The high bits carry Unix permissions; only the low 14 bits are Windows
  // attributes (here: read-only).
  w.AddFile(U("unix.txt"), "u").attrib = 0x81248001;
  SfxHarness sfx;
  sfx.Append(w.Build());
  const RunResult r = sfx.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // 0x23 is 0x20 with read-only (1) and hidden (2), hence "HR". For unix.txt, 0x81248001 & 0x3FFF
  // leaves 1, hence "R"; the set bit 0x8000 lies above the mask.
  const std::map<std::string, std::string> expected = {
      {"plain.txt", ""}, {"ro.txt", "R"}, {"hidden.txt", "H"}, {"both.txt", "HR"}, {"unix.txt", "R"}};
  std::map<std::string, std::string> seen = WindowsAttributes(sfx.dir());
  // setup.exe is not an item of the archive, so it is dropped before comparing.
  seen.erase("setup.exe");
  EXPECT_EQ(seen, expected);
}

TEST(ArchiveTimes, ItemsWithoutATimeTakeTheArchiveFileTime) {
  SevenZipWriter w;
  w.AddFile(U("timed.txt"), "t").mTime = FileTimeOf(1500000000);
  w.AddFile(U("untimed.txt"), "u");
  w.AddDirectory(U("untimed-folder"));
  SfxHarness sfx;
  sfx.Append(w.Build());
  // Set after Append, because writing the file would renew its time. The value lies far from both
  // the stored time and the present, so an item that took the current time would be noticed.
  const struct timespec archiveTime[2] = {{1234567890, 0}, {1234567890, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, sfx.exe().c_str(), archiveTime, 0), 0);
  const RunResult r = sfx.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(MTimeOf(sfx.dir() / "timed.txt").tv_sec, 1500000000);
  EXPECT_EQ(MTimeOf(sfx.dir() / "untimed.txt").tv_sec, 1234567890);
  EXPECT_EQ(MTimeOf(sfx.dir() / "untimed-folder").tv_sec, 1234567890);
}

TEST(ManyFiles, ThousandsOfSmallFilesInFoldersExtractExactly) {
  SevenZipWriter w;
  std::map<std::string, std::string> expected;
  std::vector<std::pair<UString, std::string>> solid;
  for (int folder = 0; folder < 40; ++folder) {
    const std::string dir = "d" + std::to_string(folder);
    // The archive has no folder items here; the folders have to be made from the file paths.
    expected[dir] = "<dir>";
    for (int i = 0; i < 50; ++i) {
      const std::string name = dir + "/f" + std::to_string(i) + ".txt";
      // The content starts with the file's own name, so swapped files are caught, and the varying
      // length shifts the offsets within the solid stream. For folder 27 and i = 8 it is
      // "d27/f8.txt:b".
      const std::string data = name + ":" + std::string(size_t(i % 7), char('a' + folder % 26));
      expected[name] = data;
      solid.push_back({U(name.c_str()), data});
    }
  }
  w.AddSolid(solid, Method::kLzma2);
  SfxHarness sfx;
  sfx.Append(w.Build());
  const RunResult r = sfx.Run();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(sfx.Extracted(), expected);
}

// 400 blocks of 256 KiB are 104857600 bytes. They are built on the first call and kept, so runs
// without the large test do not pay for them.
const std::string &HundredMiB() {
  static const std::string data = StampedBlocks(256u << 10, 400, 7);
  return data;
}

TEST(LargeStream, HundredMebibyteItemInASolidLzma2FolderIsTestedAndExtracted) {
  SevenZipWriter w;
  // Both items are encoded as one stream, so the contents given to AddFolder and the two
  // AddStreamItem calls must keep this order. "tail" comes out right only if exactly 100 MiB were
  // consumed before it.
  const EncodedStream packed = EncodeRawLzma2(HundredMiB() + "tail", 1u << 20, 0);
  w.AddFolder(MakeCoderFolder(method::kLzma2, packed.props, packed.packed, {HundredMiB(), "tail"}));
  w.AddStreamItem(U("big.bin")).mTime = FileTimeOf(1700000000);
  w.AddStreamItem(U("after.txt"));
  SfxHarness sfx;
  sfx.Append(w.Build());

  RunResult r = sfx.Run({"t"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(sfx.Extracted().empty());

  r = sfx.Run();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Cuts off the header before the first item line. If no item line was printed, find returns npos
  // and substr throws, which also fails the test.
  EXPECT_EQ(Visible(r.out).substr(Visible(r.out).find(text::kExtracting)),
            std::string(text::kExtracting) + "- big.bin\n" + text::kExtracting + "- after.txt\n" +
                text::kAllExtracted + "\n");
  // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would try to print both 100 MiB strings
  // on a mismatch.
  EXPECT_TRUE(ReadFileBytes(sfx.dir() / "big.bin") == HundredMiB());
  EXPECT_EQ(ReadFileBytes(sfx.dir() / "after.txt"), "tail");
  EXPECT_EQ(MTimeOf(sfx.dir() / "big.bin").tv_sec, 1700000000);
}

} // namespace
