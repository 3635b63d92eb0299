// The self-extractor under Wine: the program with a 7z archive appended (and
// no configuration, so it installs beside itself), archives beside the
// program, split volumes, the search window for the signature, and hostile
// item paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <random>

#include "ConsoleScreen.h"
#include "TestArchive.h"
#include "SfxHarness.h"
#include "TestPaths.h"
#include "WineRunner.h"
#include "console/ConsoleTexts.h"

using namespace selvane;
using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

std::string CopyArchive(const std::vector<std::pair<const char *, std::string>> &files) {
  SevenZipWriter w;
  for (const auto &f : files) w.AddFile(U(f.first), f.second, Method::kCopy);
  return w.Build();
}

class ExtractionE2E : public ::testing::Test {
protected:
  // setup.exe = the program followed by `payload`.
  void MakeInstaller(const std::string &payload) {
    WriteFileBytes(exe_, ReadFileBytes(WindowsExe()) + payload);
  }
  RunResult Run(const std::vector<std::string> &args, const std::string &input = "") {
    RunOptions options;
    options.workingDirectory = dir_.path();
    options.standardInput = input;
    return RunUnderWine(exe_, args, options);
  }
  std::string Header(const std::string &archivePath, const char *type = "7z") {
    return std::string("\n") + text::kExtractArchive + archivePath + "\n\n" + text::kPathLabel + " = " +
           archivePath + "\n" + text::kTypeLabel + " = " + type + "\n\n";
  }

  ScratchDir dir_{"sfx"};
  fs::path exe_ = dir_ / "setup.exe";
};

TEST_F(ExtractionE2E, AppendedArchiveOpensAndAFilterThatMatchesNothingExtractsNothing) {
  MakeInstaller(CopyArchive({{"a.txt", "alpha"}}));
  const RunResult r = Run({"x", "nomatch"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(Visible(r.out), Header(WinePath(exe_)) + "\nNo files to process\n" + text::kAllExtracted + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(dir_ / "a.txt"));
}

TEST_F(ExtractionE2E, ProgramWithoutAnArchiveReportsThatItCannotOpenIt) {
  MakeInstaller("");
  const RunResult r = Run({});
  EXPECT_EQ(r.err, "ERROR: " + WinePath(exe_) + "\nCan not open the file as archive\n\n");
  EXPECT_EQ(Visible(r.out), "\n" + std::string(text::kExtractArchive) + WinePath(exe_) + "\n");
  // Nothing could be installed: a failure, not a success.
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
}

TEST_F(ExtractionE2E, SignatureBeyondTheSearchWindowIsNotFoundButAnArchiveBesideTheProgramIs) {
  const std::string archive = CopyArchive({{"a.txt", "alpha"}});
  MakeInstaller(std::string(0x800001, 'M') + archive);
  RunResult r = Run({"x", "nomatch"});
  EXPECT_EQ(r.err, "ERROR: " + WinePath(exe_) + "\nCan not open the file as archive\n\n");

  WriteFileBytes(dir_ / "setup.7z", archive);
  r = Run({"x", "nomatch"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::string beside = WinePath(dir_ / "setup.7z");
  EXPECT_EQ(Visible(r.out), std::string("\n") + text::kExtractArchive + WinePath(exe_) + "\n\n" + text::kPathLabel +
                                " = " + beside + "\n" + text::kTypeLabel + " = 7z\n\n\nNo files to process\n" +
                                text::kAllExtracted + "\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(ExtractionE2E, SplitVolumesBesideTheProgramOpenThroughTheSplitFormat) {
  const std::string archive = CopyArchive({{"a.txt", std::string(3000, 'a')}, {"b.txt", "beta"}});
  const size_t half = archive.size() / 2;
  MakeInstaller("");
  WriteFileBytes(dir_ / "setup.7z.001", archive.substr(0, half));
  WriteFileBytes(dir_ / "setup.7z.002", archive.substr(half));
  const RunResult r = Run({"x", "nomatch"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  const std::string size = std::to_string(archive.size());
  EXPECT_EQ(Visible(r.out), std::string("\n") + text::kExtractArchive + WinePath(exe_) + "\n\n" + text::kPathLabel +
                                " = " + WinePath(dir_ / "setup.7z.001") + "\n" + text::kTypeLabel +
                                " = Split\nPhysical Size = " + std::to_string(half) + "\nVolumes = 2\n" +
                                "Total Physical Size = " + size + "\n----\nPath = setup.7z\nSize = " + size + "\n\n" +
                                text::kPathLabel + " = setup.7z\n" + text::kTypeLabel + " = 7z\n\n" +
                                "\nNo files to process\n" + text::kAllExtracted + "\n");

  // And the items come out of the joined volumes.
  const RunResult all = Run({});
  EXPECT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(ReadFileBytes(dir_ / "a.txt"), std::string(3000, 'a'));
  EXPECT_EQ(ReadFileBytes(dir_ / "b.txt"), "beta");
}

// Volumes that join to something other than a 7z archive fail like a program
// with no archive at all, instead of extracting the joined bytes as one file.
TEST_F(ExtractionE2E, SplitVolumesHoldingNoArchiveEndWithTheOpenError) {
  std::mt19937 rng(70000);
  std::string noise(71000, '\0');
  for (char &c : noise) c = static_cast<char>(rng());
  MakeInstaller("");
  WriteFileBytes(dir_ / "setup.7z.001", noise.substr(0, 70000));
  WriteFileBytes(dir_ / "setup.7z.002", noise.substr(70000));
  const RunResult r = Run({});
  EXPECT_EQ(r.err, "ERROR: " + WinePath(exe_) + "\nCan not open the file as archive\n\n");
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 3)
      << "nothing beside setup.exe and its volumes";
}

// Item names from a hostile archive and where each one lands below the
// output folder (the folder that holds setup.exe, itself inside the scratch
// folder, so an escape would show up beside it).
struct HostileName {
  const char *item;      // UTF-8, as stored in the archive
  const char *expected;  // '/'-separated path below the output folder
};

const HostileName kHostileNames[] = {
    {"../../up.txt", "up.txt"},
    {"a/../b.txt", "a/b.txt"},
    {"a/./c.txt", "a/c.txt"},
    {"/rooted.txt", "rooted.txt"},
    {"C:/drive.txt", "C_/drive.txt"},
    {"D:relative.txt", "D_relative.txt"},
    {"//server/share/unc.txt", "server/share/unc.txt"},
    {"\\\\srv\\share\\unc2.txt", "srv/share/unc2.txt"},
    {"\\\\?\\C:\\long.txt", "_/C_/long.txt"},
    {"aux.txt", "_aux.txt"},
    {"con", "_con"},
    {"COM1", "_COM1"},
    {"lpt3 .log", "_lpt3 .log"},
    {"nul/inside.txt", "_nul/inside.txt"},
    {"console", "console"},
    {"COMX", "COMX"},
    {"dots. ", "dots__"},
    {"trail...", "trail___"},
    {"s.txt:ads", "s.txt_ads"},
    {"ctl\x01\x1F.txt", "ctl__.txt"},
    {"q?*<>|\".txt", "q______.txt"},
    {"emptylast/", "emptylast/_"},
    {"sub/..", "sub/_"},
};

TEST_F(ExtractionE2E, HostileItemPathsStayInsideTheOutputFolderAsCorrected) {
  fs::create_directories(dir_ / "inner");
  exe_ = dir_ / "inner" / "setup.exe";
  SevenZipWriter w;
  std::map<std::string, std::string> expected;
  int n = 0;
  for (const HostileName &h : kHostileNames) {
    const std::string content = std::to_string(n++);
    w.AddFile(U(h.item), content);
    expected[h.expected] = content;
    // Folders made on the way.
    for (fs::path parent = fs::path(h.expected).parent_path(); !parent.empty(); parent = parent.parent_path())
      expected[parent.generic_string()] = "<dir>";
  }
  MakeInstaller(w.Build());
  const RunResult r = Run({});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::map<std::string, std::string> inner = TreeContents(dir_ / "inner");
  inner.erase("setup.exe");
  EXPECT_EQ(inner, expected);
  std::vector<std::string> outside;
  for (const auto &e : fs::directory_iterator(dir_.path())) outside.push_back(e.path().filename().string());
  EXPECT_EQ(outside, std::vector<std::string>{"inner"});
}

} // namespace
