// Item names that try to leave the target folder, to remove what lies
// outside it, or that no file system takes: every run writes and removes
// below the target only and ends with its due result.
#include "HostileArchiveRun.h"
#include "TestArchive.h"
#include "TestPaths.h"

using namespace selvane;
using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

struct Escape {
  std::string item;      // UTF-8; "{scratch}" is the scratch folder's absolute path
  std::string expected;  // where it lands below the target, as in HostileCase::files
};

// Every way a Windows or POSIX path can name a place outside a folder.
const Escape kEscapes[] = {
    {"../up.txt", "up.txt"},
    {"../../../up2.txt", "up2.txt"},
    {"a/../../b.txt", "a/b.txt"},
    {"{scratch}/absolute.txt", "{scratch}/absolute.txt"},
    {"\\rooted.txt", "rooted.txt"},
    {"C:/drive.txt", "C_/drive.txt"},
    {"C:..\\drive-relative.txt", "C___/drive-relative.txt"},
    {"//server/share/unc.txt", "server/share/unc.txt"},
    {"\\\\server\\share\\unc2.txt", "server/share/unc2.txt"},
    {"\\\\?\\C:\\long.txt", "_/C_/long.txt"},
    {"\\\\?\\UNC\\server\\share\\long-unc.txt", "_/UNC/server/share/long-unc.txt"},
    {"\\\\.\\PhysicalDrive0", "PhysicalDrive0"},
    {"con", "_con"},
    {"dir/NUL.txt", "dir/_NUL.txt"},
    {"trailing. .", "trailing___"},
    {"..dots../..", "..dots__/_"},
    {"stream.txt:ads:$DATA", "stream.txt_ads_$DATA"},
    {"..\\/..//\\mixed.txt", "mixed.txt"},
    {"x/..\\..\\/y/../../mixed2.txt", "x/y/mixed2.txt"},
};

std::string Expanded(const std::string &text, const fs::path &scratch) {
  std::string out = text;
  const size_t at = out.find("{scratch}");
  if (at != std::string::npos) out.replace(at, 9, scratch.string());
  return out;
}

std::map<std::string, std::string> EscapedFiles() {
  std::map<std::string, std::string> files;
  for (size_t i = 0; i < std::size(kEscapes); ++i) files[kEscapes[i].expected] = std::to_string(i);
  return files;
}

// A file of a given name followed by "after.txt", which must still come out.
HostileArchiveMaker NamedThenAfter(const std::string &name) {
  return [name](const auto &) {
    SevenZipWriter w;
    w.AddFile(U(name.c_str()), "named");
    w.AddFile(U("after.txt"), "after");
    return w.Build();
  };
}

// Standard error of an item whose file no file system takes: the path is
// too long. `item` as the program composes it below the target.
std::string TooLongToOpen(const std::string &item) {
  return "ERROR: Can not open output file : Error #000000CE : {target}\\" + item + "\n";
}

std::string Levels(int count, const char *separator = "/") {
  std::string path;
  for (int i = 0; i < count; ++i) path += std::string("d") + separator;
  return path;
}

// Empty files in one folder as deep as a native path may reach.
constexpr int kDeepLevels = 1900;
constexpr int kFilesDeepDown = 300;

std::map<std::string, std::string> FilesDeepDown() {
  std::map<std::string, std::string> files;
  for (int i = 0; i < kFilesDeepDown; ++i) files[Levels(kDeepLevels) + std::to_string(i)] = "";
  return files;
}

const HostileCase kCases[] = {
    {"EveryPathEscapeFormLandsInsideTheTarget",
     [](const fs::path &scratch) {
       SevenZipWriter w;
       for (size_t i = 0; i < std::size(kEscapes); ++i)
         w.AddFile(U(Expanded(kEscapes[i].item, scratch).c_str()), std::to_string(i));
       return w.Build();
     },
     0, "", EscapedFiles()},
    {"AntiItemsNamingPlacesOutsideRemoveNothingThere",
     [](const fs::path &scratch) {
       WriteFileBytes(scratch / "victim.txt", "keep");
       fs::create_directory(scratch / "victim-folder");
       SevenZipWriter w;
       w.AddAnti(U("../victim.txt"));
       w.AddAnti(U((scratch / "victim.txt").string().c_str()));
       w.AddAnti(U("..\\victim-folder"), true);
       w.AddAnti(U((scratch / "victim-folder").string().c_str()), true);
       return w.Build();
     },
     0, "", {}, {"victim-folder", "victim.txt"}},
    {"EmptyNameTakesTheArchivesName", NamedThenAfter(""), 0, "", {{"setup", "named"}, {"after.txt", "after"}}},
    {"NameOfSixtyFourKibibytesIsReportedAndPassedOver", NamedThenAfter(std::string(65536, 'n')), 2,
     TooLongToOpen(std::string(65536, 'n')), {{"after.txt", "after"}}},
    {"PathOfThirtyTwoThousandFoldersIsReportedAndPassedOverQuickly", NamedThenAfter(Levels(32768) + "x"), 2,
     TooLongToOpen(Levels(32768, "\\") + "x"), {{"after.txt", "after"}}},
    {"ManyFilesInAFolderThousandsOfLevelsDeepEndQuickly",
     [](const auto &) {
       SevenZipWriter w;
       for (int i = 0; i < kFilesDeepDown; ++i) w.AddEmptyFile(U((Levels(kDeepLevels) + std::to_string(i)).c_str()));
       return w.Build();
     },
     0, "", FilesDeepDown()},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Names, HostileArchiveRun, ::testing::ValuesIn(kCases), HostileCaseName);
