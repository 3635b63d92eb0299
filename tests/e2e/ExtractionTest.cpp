// The self-extractor under Wine: the program with a 7z archive appended (and
// no configuration, so it installs beside itself), archives beside the
// program, split volumes, hostile item paths, the overwrite question read
// from a pipe, and what it prints.
#include <gtest/gtest.h>

#include <filesystem>

#include "ConsoleScreen.h"
#include "SevenZipWriter.h"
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
  // Extraction itself lands with the folder decoder; until then the 7z
  // handler answers "not implemented" and the tests that extract skip.
  bool FolderExtractionBuilt() {
    ScratchDir probeDir("probe");
    WriteFileBytes(probeDir / "p.exe", ReadFileBytes(WindowsExe()) + CopyArchive({{"p.txt", "p"}}));
    RunOptions options;
    options.workingDirectory = probeDir.path();
    const RunResult r = RunUnderWine(probeDir / "p.exe", {}, options);
    return r.err.find("ot implemented") == std::string::npos;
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
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Visible(r.out), Header(WinePath(exe_)) + "\nNo files to process\n" + text::kAllExtracted + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(dir_ / "a.txt"));
}

TEST_F(ExtractionE2E, ProgramWithoutAnArchiveReportsThatItCannotOpenIt) {
  MakeInstaller("");
  const RunResult r = Run({});
  EXPECT_EQ(r.err, "ERROR: " + WinePath(exe_) + "\nCan not open the file as archive\n\n");
  EXPECT_EQ(Visible(r.out), "\n" + std::string(text::kExtractArchive) + WinePath(exe_) + "\n");
  // A failed open is counted apart from archive errors, so the run ends with 0.
  EXPECT_EQ(r.exitCode, 0);
}

TEST_F(ExtractionE2E, SignatureBeyondTheSearchWindowIsNotFoundButAnArchiveBesideTheProgramIs) {
  const std::string archive = CopyArchive({{"a.txt", "alpha"}});
  MakeInstaller(std::string(0x800001, 'M') + archive);
  RunResult r = Run({"x", "nomatch"});
  EXPECT_EQ(r.err, "ERROR: " + WinePath(exe_) + "\nCan not open the file as archive\n\n");

  WriteFileBytes(dir_ / "setup.7z", archive);
  r = Run({"x", "nomatch"});
  EXPECT_EQ(r.exitCode, 0);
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
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  const std::string size = std::to_string(archive.size());
  EXPECT_EQ(Visible(r.out), std::string("\n") + text::kExtractArchive + WinePath(exe_) + "\n\n" + text::kPathLabel +
                                " = " + WinePath(dir_ / "setup.7z.001") + "\n" + text::kTypeLabel +
                                " = Split\nPhysical Size = " + std::to_string(half) + "\nVolumes = 2\n" +
                                "Total Physical Size = " + size + "\n----\nPath = setup.7z\nSize = " + size + "\n\n" +
                                text::kPathLabel + " = setup.7z\n" + text::kTypeLabel + " = 7z\n\n" +
                                "\nNo files to process\n" + text::kAllExtracted + "\n");
}

TEST_F(ExtractionE2E, ExtractsBesideTheProgram) {
  if (!FolderExtractionBuilt()) GTEST_SKIP() << "7z folder extraction not built yet";
  MakeInstaller(CopyArchive({{"a.txt", "alpha"}, {"sub/b.txt", "beta"}}));
  const RunResult r = Run({});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(dir_ / "a.txt"), "alpha");
  EXPECT_EQ(ReadFileBytes(dir_ / "sub" / "b.txt"), "beta");
  EXPECT_EQ(Visible(r.out), Header(WinePath(exe_)) + text::kExtracting + "- a.txt\n" + text::kExtracting +
                                "- sub\\b.txt\n" + text::kAllExtracted + "\n");
}

TEST_F(ExtractionE2E, TestCommandWritesNothing) {
  if (!FolderExtractionBuilt()) GTEST_SKIP() << "7z folder extraction not built yet";
  MakeInstaller(CopyArchive({{"a.txt", "alpha"}}));
  const RunResult r = Run({"t"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "a.txt"));
  EXPECT_NE(r.out.find(std::string(text::kTestArchive) + WinePath(exe_)), std::string::npos);
  EXPECT_NE(r.out.find(std::string(text::kExtracting) + "T a.txt\n"), std::string::npos);
}

TEST_F(ExtractionE2E, HostileItemPathsStayInsideTheTargetFolder) {
  if (!FolderExtractionBuilt()) GTEST_SKIP() << "7z folder extraction not built yet";
  fs::create_directories(dir_ / "inner");
  exe_ = dir_ / "inner" / "setup.exe";
  MakeInstaller(CopyArchive({{"../../up.txt", "1"},
                             {"C:/drive.txt", "2"},
                             {"//server/share/unc.txt", "3"},
                             {"aux.txt", "4"},
                             {"s.txt:ads", "5"},
                             {"dots. ", "6"}}));
  const RunResult r = Run({});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const fs::path inner = dir_ / "inner";
  EXPECT_EQ(ReadFileBytes(inner / "up.txt"), "1");
  EXPECT_EQ(ReadFileBytes(inner / "C_" / "drive.txt"), "2");
  EXPECT_EQ(ReadFileBytes(inner / "server" / "share" / "unc.txt"), "3");
  EXPECT_EQ(ReadFileBytes(inner / "_aux.txt"), "4");
  EXPECT_EQ(ReadFileBytes(inner / "s.txt_ads"), "5");
  EXPECT_EQ(ReadFileBytes(inner / "dots__"), "6");
  std::vector<std::string> outside;
  for (const auto &e : fs::directory_iterator(dir_.path())) outside.push_back(e.path().filename().string());
  EXPECT_EQ(outside, std::vector<std::string>{"inner"});
}

TEST_F(ExtractionE2E, OverwriteAnswersComeLineByLineFromOnePipe) {
  if (!FolderExtractionBuilt()) GTEST_SKIP() << "7z folder extraction not built yet";
  MakeInstaller(CopyArchive({{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}}));
  for (const char *name : {"a.txt", "b.txt", "c.txt"}) WriteFileBytes(dir_ / name, "old");
  // All answers arrive in one read; each question takes its own line.
  const RunResult r = Run({}, "y\nhuh\nn\nq\n");
  EXPECT_EQ(ReadFileBytes(dir_ / "a.txt"), "new a");
  EXPECT_EQ(ReadFileBytes(dir_ / "b.txt"), "old");
  EXPECT_EQ(ReadFileBytes(dir_ / "c.txt"), "old");
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.err.substr(r.err.size() - 17), "\n\nBreak signaled\n");
  const std::string question = std::string(text::kFile) + "\"" + WinePath(dir_ / "b.txt") + "\"" +
                               text::kAlreadyExists + "\n" + text::kWithNewFile + "\"b.txt\"" + text::kOverwrite +
                               "\n? " + text::kAnswerLetters + text::kAnswerLetters;
  EXPECT_NE(r.out.find(question), std::string::npos);
}

TEST_F(ExtractionE2E, EndOfInputDuringTheQuestionIsABreak) {
  if (!FolderExtractionBuilt()) GTEST_SKIP() << "7z folder extraction not built yet";
  MakeInstaller(CopyArchive({{"a.txt", "new"}}));
  WriteFileBytes(dir_ / "a.txt", "old");
  const RunResult r = Run({});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(ReadFileBytes(dir_ / "a.txt"), "old");
}

} // namespace
