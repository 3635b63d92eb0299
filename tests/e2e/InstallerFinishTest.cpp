// The end of an installation: deleting the listed files from the target
// folder, the self-deletion through a temporary copy started with the service
// command RunDeleteFile, and the diagnostic log that records it. Programs
// after extraction and the self-deletion follow only a successful one.
#include <regex>

#include "InstallerE2E.h"
#include "Waiting.h"
#include "WinePrefix.h"

using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

class InstallerFinishE2E : public InstallerE2E {};

// The copies that deleted their installers, moved aside in the temporary
// folder under a staging name for removal at a restart.
std::vector<fs::path> DisposedCopies() {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(WineFolders::Temp(), ec), end; !ec && it != end; it.increment(ec))
    if (std::regex_match(it->path().filename().string(), std::regex("Tavelin[1-9][0-9]\\.exe\\.del[0-9]*")))
      found.push_back(it->path());
  return found;
}

void RemoveDisposedCopies() {
  std::error_code ec;
  for (const fs::path &copy : DisposedCopies()) fs::remove(copy, ec);
}

// The text as a regular expression that matches exactly it.
std::string Literally(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

TEST_F(InstallerFinishE2E, ListedFilesAreDeletedFromTheTargetFolderOnly) {
  InstallerConfigXml config;
  config.Set("SoftFilePath", "app");
  config.Set("TargetFolderDelFile", "a.txt;;sub\\b.txt;missing.txt;..\\outside.txt;" + WinePath(dir_ / "abs.txt"));
  const fs::path exe = Make(
      {ArchiveOf({{"a.txt", "a"}, {"sub\\b.txt", "b"}, {"keep.txt", "k"}}), config.Document()}, dir_ / "setup.exe");
  WriteFileBytes(dir_ / "outside.txt", "o");
  WriteFileBytes(dir_ / "abs.txt", "z");

  const RunResult r = Run(exe);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "app" / "a.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "app" / "sub" / "b.txt"));
  EXPECT_EQ(FileText(dir_ / "app" / "keep.txt"), "k");
  // Names that leave the target folder are not the installer's to delete.
  EXPECT_EQ(FileText(dir_ / "outside.txt"), "o");
  EXPECT_EQ(FileText(dir_ / "abs.txt"), "z");
}

TEST_F(InstallerFinishE2E, OnlyExactlyTrueMakesTheInstallerDeleteItself) {
  // The installer's path must reach the copy intact: with a space, and with
  // a letter outside the ANSI code page (whose best fit would name the decoy
  // setup.exe). A "--" would cut it short (to keep.txt here), so such an
  // installer stays.
  struct Case {
    std::optional<std::string> value;
    const char *name;
    bool deletes;
  } cases[] = {{"True", "my setup.exe", false},        {"1", "my setup.exe", false},
               {"false", "my setup.exe", false},       {std::nullopt, "my setup.exe", false},
               {"true", "keep.txtX--setup.exe", false}, {"true", "my setup.exe", true},
               {"true", "\xC5\x9D" "etup.exe", true}};
  std::vector<fs::path> kept, folders;
  int n = 0;
  for (const Case &c : cases) {
    ++n;
    SCOPED_TRACE(c.value.value_or("(absent)") + " " + c.name);
    InstallerConfigXml config;
    if (c.value) config.Set("FinishDelSfxFile", *c.value);
    const fs::path exe =
        Make({ArchiveOf({{"f.txt", "f"}}), config.Document()}, dir_ / ("case" + std::to_string(n)) / c.name);
    for (const char *decoy : {"keep.txt", "setup.exe"}) WriteFileBytes(exe.parent_path() / decoy, "k");
    folders.push_back(exe.parent_path());
    // Only this test looks at disposed copies, so it may clear them: what
    // appears after the run is this case's.
    if (c.deletes) RemoveDisposedCopies();
    const RunResult r = Run(exe);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(FileText(exe.parent_path() / "f.txt"), "f");
    if (c.deletes) {
      EXPECT_TRUE(WaitUntil([&] { return !fs::exists(exe); }, std::chrono::seconds(15)));
      // The copy disposes of itself just after: it moves aside under a
      // staging name.
      EXPECT_TRUE(WaitUntil([] { return !DisposedCopies().empty(); }, std::chrono::seconds(15)))
          << ::testing::PrintToString(cleanup_.NewTempNames());
    } else {
      kept.push_back(exe);
    }
  }
  // The others had at least as long to disappear and did not.
  for (const fs::path &exe : kept) EXPECT_TRUE(fs::exists(exe)) << exe;
  for (const fs::path &folder : folders) {
    EXPECT_EQ(FileText(folder / "keep.txt"), "k") << folder;
    EXPECT_EQ(FileText(folder / "setup.exe"), "k") << folder;
  }
}

TEST_F(InstallerFinishE2E, OnlyASuccessfulExtractionStartsTheAfterRunProgramsAndDeletesTheInstaller) {
  // The after-run program is a recorder outside the target folder, named by
  // its full path: it leaves a record exactly when it is started.
  SevenZipWriter damaged;
  damaged.AddFile(U("f.txt"), "f", Method::kLzma2);
  damaged.folders[0].crc = TestCrc("f") ^ 1;
  struct Case {
    const char *name;
    std::string archive;
    std::vector<std::string> args;
    std::string input;
    size_t truncateBy;
    int exitCode;
    bool finishes;  // after-run program started and installer deleted
    bool damagedOnPurpose = false;  // built without the builder's test of the archive
  } cases[] = {
      {"test mode", ArchiveOf({{"f.txt", "f"}}), {"t"}, "", 0, 0, false},
      {"quit at the overwrite question", ArchiveOf({{"f.txt", "f"}}), {}, "q\n", 0, 255, false},
      {"truncated archive", ArchiveOf({{"f.txt", "f"}}), {}, "", 12, 2, false},
      {"damaged item", damaged.Build(), {}, "", 0, 2, false, true},
      {"success", ArchiveOf({{"f.txt", "f"}}), {}, "", 0, 0, true},
  };
  struct Outcome {
    const Case *c;
    fs::path exe, recorder;
  };
  std::vector<Outcome> outcomes;
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / ("case" + std::to_string(++n));
    const fs::path recorder = folder / "after" / "rec.exe";
    fs::create_directories(recorder.parent_path());
    WriteFileBytes(recorder, RecorderBytes());
    InstallerConfigXml config;
    config.Set("FinishDelSfxFile", "true");
    config.Set("ExtractAfterRun", WinePath(recorder));
    InstallerParts parts{c.archive, config.Document()};
    parts.verify = !c.damagedOnPurpose;
    const fs::path exe = Make(parts, folder / "setup.exe");
    if (c.truncateBy) fs::resize_file(exe, fs::file_size(exe) - c.truncateBy);
    if (!c.input.empty()) WriteFileBytes(folder / "f.txt", "old");  // the question needs a file to ask about
    const RunResult r = Run(exe, c.args, c.input);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    outcomes.push_back({&c, exe, recorder});
  }
  // The success had its time to finish; the others had as long.
  for (const Outcome &o : outcomes) {
    if (!o.c->finishes) continue;
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(o.exe); }, std::chrono::seconds(15))) << o.c->name;
    EXPECT_EQ(WaitForRecordedRuns(o.recorder, 1).size(), 1u) << o.c->name;
  }
  for (const Outcome &o : outcomes) {
    if (o.c->finishes) continue;
    EXPECT_TRUE(fs::exists(o.exe)) << o.c->name << ": the installer stays for another try";
    EXPECT_TRUE(RecordedRuns(o.recorder).empty()) << o.c->name << ": nothing starts";
  }
}

TEST_F(InstallerFinishE2E, RunDeleteFileDeletesTheNamedFileAndExitsZero) {
  // The command disposes of the executable that runs it, so it runs from a copy.
  const fs::path program = dir_ / "copy.exe";
  fs::copy_file(WindowsExe(), program);
  const fs::path victim = dir_ / "old setup.exe";
  WriteFileBytes(victim, "x");
  const RunResult r = RunUnderWine(program, {"RunDeleteFile", "--FileName", WinePath(victim)});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(victim));
  EXPECT_FALSE(fs::exists(program));
}

// The log is switched on by a marker file in C:\log, which every installer
// in the prefix looks at: the cases run one after another in one test.
TEST_F(InstallerFinishE2E, DiagnosticLogIsWrittenOnlyWhileTheMarkerExists) {
  const fs::path log = WineFolders::LogFolder();
  if (fs::exists(log)) GTEST_SKIP() << log << " exists already";
  InstallerConfigXml config; // "SoftCoverMode" absent: the "kAsk" line
  config.Set("FinishDelSfxFile", "true");
  const std::string document = config.Document();

  const fs::path first = Make({ArchiveOf({{"f.txt", "f"}}), document}, dir_ / "one" / "logged.exe");
  EXPECT_EQ(Run(first).exitCode, 0);
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(first); }, std::chrono::seconds(15)));
  EXPECT_FALSE(fs::exists(log)) << "the log folder is never created";

  cleanup_.Add(log);
  fs::create_directories(log);
  const fs::path second = Make({ArchiveOf({{"f.txt", "f"}}), document}, dir_ / "two" / "logged.exe");
  EXPECT_EQ(Run(second).exitCode, 0);
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(second); }, std::chrono::seconds(15)));
  EXPECT_TRUE(fs::is_empty(log)) << "no marker, no log";

  WriteFileBytes(log / "Wrenfold.log", "");
  const fs::path third = Make({ArchiveOf({{"f.txt", "f"}}), document}, dir_ / "three" / "logged.exe");
  EXPECT_EQ(Run(third).exitCode, 0);
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(third); }, std::chrono::seconds(15)));

  // A later run of an installer of the same name appends, without a second mark.
  InstallerConfigXml quiet;
  quiet.Set("SoftCoverMode", "CoverAllFile");
  const fs::path fourth = Make({ArchiveOf({{"f.txt", "f"}}), quiet.Document()}, dir_ / "four" / "logged.exe");
  const fs::path fifth = Make({ArchiveOf({{"f.txt", "f"}}), std::nullopt}, dir_ / "five" / "logged.exe");
  EXPECT_EQ(Run(fourth).exitCode, 0);
  EXPECT_EQ(Run(fifth).exitCode, 0);

  const std::string bytes = FileText(log / "logged.exe.txt");
  ASSERT_EQ(bytes.size() % 2, 0u);
  ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  std::string text;  // the lines are ASCII apart from the mark
  for (size_t i = 2; i < bytes.size(); i += 2) {
    EXPECT_EQ(bytes[i + 1], '\0') << "at " << i;
    text += bytes[i];
  }
  const std::string stamp = "\\[20[0-9]{2}-[1-9][0-9]?-[1-9][0-9]? [0-9]{1,2}-[0-9]{1,2}-[0-9]{1,2}\\]:";
  const std::regex lines(stamp + "kAsk\r\n" + stamp + "\"" + Literally(WindowsPathOf(WineFolders::Temp())) +
                         "\\\\Tavelin[1-9][0-9]\\.exe\" RunDeleteFile --FileName \"" + Literally(WinePath(third)) +
                         "\"\r\n" + stamp + "kAsk\r\n");
  EXPECT_TRUE(std::regex_match(text, lines)) << text;
}

} // namespace
