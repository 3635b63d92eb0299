// The installer actions against a recording system: programs before and
// after extraction, shortcuts, registry import, file removal, the finishing
// sequence and the RunDeleteFile command.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "FakeInstallerSystem.h"
#include "TestPaths.h"
#include "installer/actions/InstallerActions.h"
#include "installer/actions/RunDeleteFileCmd.h"

namespace fs = std::filesystem;
using namespace selvane;
using Lines = std::vector<std::string>;

namespace {

// Runs the installer actions on real files in a scratch folder while the fake system records
// programs, links and other calls. A test first calls Configure, which loads a document and
// creates the target folder App, then sets up files and refusals, runs an action, and compares the
// recorded events and the files left behind. Expected paths begin with "<root>", the form in which
// the fake records the scratch folder. The log folder is not created, so the log writes nothing
// during these tests.
class InstallerActionsTest : public ::testing::Test {
protected:
  InstallerActionsTest()
      : system_(Utf8ToUtf16(scratch_.path().string())),
        log_(system_, system_.Path("log\\")),
        actions_(config_, system_, log_) {
    // Ends in a backslash, the form in which the actions append file names to it.
    system_.tempFolder = system_.Path("tmp\\");
    system_.modulePath = system_.Path("setup.exe");
    fs::create_directories(scratch_ / "tmp");
    // The content serves as a fingerprint: tests recognise a copy of the installer by these bytes.
    test::WriteFileBytes(scratch_ / "setup.exe", "MZ installer");
  }

  // Loads a document whose Application holds `values` and whose
  // ShortcutConfig holds `shortcuts` (both raw XML); the target is <root>\App\.
  void Configure(const std::string &values, const std::string &shortcuts = "") {
    // Kept in a member so that the pointer handed to LoadFrom stays valid for the whole test.
    document_ = "<TheConfigure><Application><SoftFilePath>App</SoftFilePath>" + values +
                "</Application><ShortcutConfig>" + shortcuts + "</ShortcutConfig></TheConfigure>";
    config_.LoadFrom(nullptr, system_.modulePath, &document_, [](int) { return UString(); });
    fs::create_directories(scratch_ / "App");
  }

  fs::path File(const std::string &relative) const { return scratch_.path() / relative; }

  // Registry data, a shortcut, an after-extraction program, files to delete
  // and self-deletion: something for every step of the finishing sequence.
  void ConfigureEveryFinishingStep() {
    system_.specialFolders = {{25, system_.Path("Desktop")}};
    fs::create_directories(File("Desktop"));
    // The data itself stays empty; a resource that exists is enough for the import to run.
    system_.hasRegistryData = true;
    // The deletion list mixes two real files with an empty item, a name that climbs out of the
    // target folder and a file that does not exist.
    Configure("<ExtractAfterRun>post.exe</ExtractAfterRun><FinishDelSfxFile>true</FinishDelSfxFile>"
              "<TargetFolderDelFile>a.txt;;b.txt;..\\outside.txt;missing.txt</TargetFolderDelFile>",
              "<A><ShortcutPos>Desktop</ShortcutPos><ShortcutName>L</ShortcutName><SourceName>p.exe</SourceName></A>");
    for (const char *f : {"App/a.txt", "App/b.txt", "App/post.exe", "outside.txt"}) test::WriteFileBytes(File(f), "x");
  }

  // The kinds of the recorded events, in order.
  Lines EventKinds() const {
    Lines kinds;
    // No kind contains a colon, so the first one ends the kind even when the detail has a drive
    // letter.
    for (const std::string &e : system_.events) kinds.push_back(e.substr(0, e.find(':')));
    return kinds;
  }

  // Members are constructed in this order: the scratch folder must exist before system_ takes its
  // path, and the system, log and configuration must exist before actions_, which is built from
  // them.
  test::ScratchDir scratch_{"installer"};
  test::FakeInstallerSystem system_;
  DiagnosticLog log_;
  InstallerConfig config_;
  InstallerActions actions_;
  std::string document_;
};

TEST_F(InstallerActionsTest, BeforeExtractStartsItemsAsWrittenAndFallsBackToTheShell) {
  Configure("<ExtractBeforeRun>notepad.exe;readme.txt;;page.txt</ExtractBeforeRun>");
  // Blocks the browser command lines as well, because they contain the file name. The last
  // fallback therefore fails too, and the run must still go on to the next item.
  system_.failingCommands = {".txt"};
  // A failing shell result, needed to reach the browser at all; with the default 42 the chain
  // would stop at the shell.
  system_.shellResult = 2;
  actions_.RunBeforeExtractPrograms();
  // The order per item is direct start, shell, then browser. The empty item between the two
  // semicolons leaves no event.
  EXPECT_EQ(system_.events, (Lines{"start: notepad.exe", "start: readme.txt", "shell: readme.txt",
                          "start: \"C:\\Program Files\\Internet Explorer\\iexplore.exe\" \"readme.txt\"",
                          "start: page.txt", "shell: page.txt",
                          "start: \"C:\\Program Files\\Internet Explorer\\iexplore.exe\" \"page.txt\""}));
}

TEST_F(InstallerActionsTest, NothingStartsWithoutPrograms) {
  // One list is present but empty and the other is absent; both must start nothing.
  Configure("<ExtractBeforeRun></ExtractBeforeRun>");
  actions_.RunBeforeExtractPrograms();
  actions_.RunAfterExtractPrograms();
  EXPECT_TRUE(system_.events.empty());
}

TEST_F(InstallerActionsTest, AfterExtractStartsTheInstalledProgramQuotedWithTheRestAsArguments) {
  // The items differ in how the program is told from its arguments: by a missing extension, by
  // quotes, or by trying longer and longer pieces at the spaces. For "my app.cmd /x" the piece
  // "my" is only a folder, so "my app.cmd" is taken and "/x" is left as the argument.
  Configure("<ExtractAfterRun>setup /quiet;C:\\Tools\\run.exe -x;readme.txt;;\"my app.exe\" -x;bin\\tool.cmd;"
            "my app.cmd /x;\"C:\\Program Files\\x\\y.exe\" -q;missing.exe arg;\\\\server\\share\\s.exe;"
            "</ExtractAfterRun>");
  fs::create_directories(File("App/bin"));
  fs::create_directories(File("App/my"));  // a folder is never the program
  for (const char *f : {"App/setup.exe", "App/readme.txt", "App/my app.exe", "App/bin/tool.cmd", "App/my app.cmd"})
    test::WriteFileBytes(File(f), "x");
  // Full paths elsewhere, and a decoy bin\tool.cmd in the current folder.
  system_.existingExtra = {u"C:", u"C:\\Tools\\run.exe", u"C:\\Program Files\\x\\y.exe", u"\\\\server\\share\\s.exe",
                           u"bin", u"bin\\tool.cmd"};
  // Makes readme.txt fail to start, so it goes to the shell. The default shell result counts as
  // success, so no browser follows here.
  system_.failingCommands = {".txt"};
  actions_.RunAfterExtractPrograms();
  // An empty item inside the list opens the target folder, unlike in the list run before
  // extraction, but the one after the last semicolon does nothing. A program that is not found
  // goes to the shell with its whole text, arguments included, and is never started.
  EXPECT_EQ(system_.events, (Lines{"start: \"<root>\\App\\setup.exe\" /quiet", "start: \"C:\\Tools\\run.exe\" -x",
                                   "start: \"<root>\\App\\readme.txt\"", "shell: <root>\\App\\readme.txt",
                                   "shell: <root>\\App\\", "start: \"<root>\\App\\my app.exe\" -x",
                                   "start: \"<root>\\App\\bin\\tool.cmd\"", "start: \"<root>\\App\\my app.cmd\" /x",
                                   "start: \"C:\\Program Files\\x\\y.exe\" -q", "shell: <root>\\App\\missing.exe arg",
                                   "start: \"\\\\server\\share\\s.exe\""}));
}

TEST_F(InstallerActionsTest, ShortcutsGoToTheirPositionFolders) {
  // Ids 25, 23 and 26 answer for the positions Desktop, Program and StartUp; the last leads to the
  // Quick Launch folder below AppData.
  system_.specialFolders = {{25, system_.Path("Desktop")}, {23, system_.Path("Programs")},
                            {26, system_.Path("AppData")}};
  for (const char *f : {"Desktop", "Programs", "AppData"}) fs::create_directories(File(f));
  Configure("",
            "<A><ShortcutPos>Desktop</ShortcutPos><ShortcutName>MyApp</ShortcutName>"
            "<SourceName>bin\\app.exe</SourceName></A>"
            "<B><ShortcutPos>Program</ShortcutPos><ShortcutName>Vendor\\MyApp</ShortcutName>"
            "<SourceName>app.exe</SourceName><FolderName>bin</FolderName><Describe>Start it</Describe></B>"
            "<C><ShortcutPos>StartUp</ShortcutPos><ShortcutName>Q</ShortcutName><SourceName>q.exe</SourceName></C>"
            "<D><ShortcutPos>desktop</ShortcutPos><ShortcutName>X</ShortcutName><SourceName>x.exe</SourceName></D>"
            "<E><ShortcutPos>Desktop</ShortcutPos><ShortcutName>NoSource</ShortcutName></E>"
            "<F><ShortcutName>NoPos</ShortcutName><SourceName>x.exe</SourceName></F>"
            "<G><ShortcutPos>Desktop</ShortcutPos><ShortcutName>..\\Escape</ShortcutName>"
            "<SourceName>x.exe</SourceName></G>");
  actions_.CreateShortcuts();
  // Only A, B and C make links. D fails because positions are matched by case, E has no source, F
  // has no position, and the name of G leaves its folder. In B the source is taken from the target
  // folder, not from FolderName, which only sets the working folder.
  EXPECT_EQ(system_.Of("link"), (Lines{"<root>\\Desktop\\MyApp.lnk -> <root>\\App\\bin\\app.exe desc= dir= show=1",
                          "<root>\\Programs\\Vendor\\MyApp.lnk -> <root>\\App\\app.exe desc=Start it "
                          "dir=<root>\\App\\bin show=1",
                          "<root>\\AppData\\Microsoft\\Internet Explorer\\Quick Launch\\Q.lnk -> "
                          "<root>\\App\\q.exe desc= dir= show=1"}));
  // Folders missing on the way to a link are created on disk, even though the link itself is only
  // recorded.
  EXPECT_TRUE(fs::is_directory(File("Programs/Vendor")));
  EXPECT_TRUE(fs::is_directory(File("AppData/Microsoft/Internet Explorer/Quick Launch")));
}

TEST_F(InstallerActionsTest, RegistryDataGoesToANewTempFileForTheEditorByFullPath) {
  Configure("");
  actions_.ImportRegistryData(nullptr);
  EXPECT_TRUE(system_.events.empty()) << "no resource, nothing happens";

  system_.hasRegistryData = true;
  // The explicit length keeps the final zero byte, so the comparison at the end shows that the
  // data is written as bytes and not as text.
  system_.registryData = std::string("\xFF\xFEW\0", 4);
  actions_.ImportRegistryData(nullptr);
  const auto written = system_.Of("write");
  // Must stop the test on failure, as the next line reads the first element.
  ASSERT_EQ(written.size(), 1u);
  const std::string file = written[0];
  // Leaves five characters for the varying part: 37 less the 20 of "<root>\tmp\Wrenfold-" and the
  // 12 of "-Regedit.reg".
  EXPECT_TRUE(file.rfind("<root>\\tmp\\Wrenfold-", 0) == 0 && file.size() == 37 &&
              file.compare(file.size() - 12, 12, "-Regedit.reg") == 0)
      << file;
  EXPECT_EQ(system_.Of("start"), (Lines{"\"C:\\windows\\regedit.exe\" /s \"" + file + "\""}));
  EXPECT_EQ(system_.Of("restart-delete"), (Lines{file}));
  // Skips the 11 characters of "<root>\tmp\" to find the file in the scratch folder.
  EXPECT_EQ(test::ReadFileBytes(File("tmp/" + file.substr(11))), system_.registryData);
}

TEST_F(InstallerActionsTest, FinishInstallRunsItsStepsInOrder) {
  ConfigureEveryFinishingStep();

  actions_.FinishInstall(true);

  // The first three events are the registry import, then come the shortcut, post.exe, the deletion
  // of a.txt and b.txt, and finally the copy of the installer and its start. Only two removals
  // appear because empty, outside and missing names are passed over without an attempt.
  EXPECT_EQ(EventKinds(), (Lines{"write", "start", "restart-delete", "link", "start", "remove", "remove", "copy",
                                 "start"}));
  const auto started = system_.Of("start");
  EXPECT_EQ(started[1], "\"<root>\\App\\post.exe\"");
  const std::string copy = system_.Of("copy")[0];
  // Only the length is compared, because the two digits in the name of the copy vary.
  ASSERT_EQ(copy.size(), std::string("<root>\\setup.exe -> <root>\\tmp\\Tavelin00.exe").size()) << copy;
  const std::string copyPath = copy.substr(copy.find(" -> ") + 4);
  // The copy, not the installer, is started with the command, as a running program cannot delete
  // its own file on Windows.
  EXPECT_EQ(started[2], "\"" + copyPath + "\" RunDeleteFile --FileName \"<root>\\setup.exe\"");
  EXPECT_FALSE(fs::exists(File("App/a.txt")));
  EXPECT_FALSE(fs::exists(File("App/b.txt")));
  EXPECT_TRUE(fs::exists(File("outside.txt"))) << "names leaving the target folder are not deleted";
  // The copy must hold the installer's bytes; again 11 characters of "<root>\tmp\" are skipped.
  EXPECT_EQ(test::ReadFileBytes(File("tmp/" + copyPath.substr(11))), "MZ installer");
}

TEST_F(InstallerActionsTest, AfterAnUnsuccessfulRunNothingStartsAndTheInstallerStays) {
  ConfigureEveryFinishingStep();

  actions_.FinishInstall(false);

  // Registry, shortcut and deletions as ever; neither post.exe nor a copy.
  EXPECT_EQ(EventKinds(), (Lines{"write", "start", "restart-delete", "link", "remove", "remove"}));
  // Confirms that the single start left is the registry editor and not post.exe.
  EXPECT_EQ(system_.Of("start")[0].rfind("\"C:\\windows\\regedit.exe\" /s ", 0), 0u);
  EXPECT_FALSE(fs::exists(File("App/a.txt")));
}

TEST_F(InstallerActionsTest, SelfDeletionOnlyForExactlyTrue) {
  for (const char *value : {"false", "True", "1", ""}) {
    // The fixture is shared by all values of the loop, so events of one round must not count for
    // the next.
    system_.events.clear();
    Configure(std::string("<FinishDelSfxFile>") + value + "</FinishDelSfxFile>");
    actions_.FinishInstall(true);
    EXPECT_TRUE(system_.events.empty()) << value;
  }
}

TEST_F(InstallerActionsTest, SelfDeletionIsNotStartedForAPathTheCommandCannotCarry) {
  // "--FileName <root>\\keep.txtX--setup.exe" would reach the copy as
  // <root>\\keep.txt, an unrelated file.
  system_.modulePath = system_.Path("keep.txtX--setup.exe");
  Configure("<FinishDelSfxFile>true</FinishDelSfxFile>");
  actions_.FinishInstall(true);
  // Not even a copy is made, so the path is checked before the first step of the self-deletion.
  EXPECT_TRUE(system_.events.empty());
}

TEST_F(InstallerActionsTest, SelfDeletionIsNotStartedWithoutItsCopy) {
  Configure("<FinishDelSfxFile>true</FinishDelSfxFile>");
  fs::remove(File("setup.exe"));
  actions_.FinishInstall(true);
  // Eleven failed attempts, the first and ten retries; after that nothing is started.
  EXPECT_EQ(system_.Of("copy").size(), 11u);
  EXPECT_TRUE(system_.Of("start").empty());
}

TEST_F(InstallerActionsTest, ForceDeleteMovesARefusingFileToItsStagingName) {
  fs::create_directories(File("App"));
  const UString locked = system_.Path("App\\locked.exe");
  test::WriteFileBytes(File("App/locked.exe"), "x");
  // The refusal holds for this path only. The fake would let the file be deleted under its staging
  // name, so finding it there shows that it was only scheduled.
  system_.undeletable = {locked};

  // Same "drive" as the temporary folder: staged there.
  actions_.ForceDeleteFile(locked);
  EXPECT_TRUE(fs::exists(File("tmp/locked.exe.del")));
  EXPECT_FALSE(fs::exists(File("App/locked.exe")));
  EXPECT_EQ(system_.Of("restart-delete"), (Lines{"<root>\\tmp\\locked.exe.del"}));

  // Elsewhere: staged beside itself, skipping a staging name that stays.
  test::WriteFileBytes(File("App/locked.exe"), "x");
  // The first staging name is taken by a file that cannot be removed, so the search moves on from
  // .del to .del1.
  test::WriteFileBytes(File("App/locked.exe.del"), "old");
  system_.undeletable.insert(system_.Path("App\\locked.exe.del"));
  // A different drive letter from that of the file rules out staging in the temporary folder.
  system_.tempFolder = u"Z:\\tmp\\";
  system_.events.clear();
  actions_.ForceDeleteFile(locked);
  EXPECT_TRUE(fs::exists(File("App/locked.exe.del1")));
  EXPECT_EQ(system_.Of("restart-delete"), (Lines{"<root>\\App\\locked.exe.del1"}));
}

TEST_F(InstallerActionsTest, ForceDeleteSchedulesAFileThatCannotMoveAndGivesUpWithoutStagingName) {
  fs::create_directories(File("App"));
  const UString locked = system_.Path("App\\locked.exe");
  test::WriteFileBytes(File("App/locked.exe"), "x");
  system_.undeletable = {locked};
  system_.unmovable = {locked};
  actions_.ForceDeleteFile(locked);
  // When the move is refused, the file is scheduled for deletion under its own path.
  EXPECT_EQ(system_.Of("restart-delete"), (Lines{"<root>\\App\\locked.exe"}));

  system_.events.clear();
  // Occupies all eleven staging names, .del and .del1 to .del10, with files that refuse deletion.
  for (int n = 0; n <= 10; ++n) {
    const std::string name = "tmp/locked.exe.del" + (n ? std::to_string(n) : std::string());
    test::WriteFileBytes(File(name), "x");
    system_.undeletable.insert(Utf8ToUtf16(scratch_.path().string()) + u"\\" +
                               Utf8ToUtf16("tmp\\locked.exe.del" + (n ? std::to_string(n) : std::string())));
  }
  actions_.ForceDeleteFile(locked);
  // The fake records a rename even when it refuses it, so an empty list proves that none was
  // tried.
  EXPECT_TRUE(system_.Of("rename").empty());
  EXPECT_TRUE(system_.Of("restart-delete").empty());
  EXPECT_TRUE(fs::exists(File("App/locked.exe")));
}

TEST_F(InstallerActionsTest, CopyWithRetryReplacesTheDestination) {
  // An existing destination must be overwritten, not treated as a failure.
  test::WriteFileBytes(File("tmp/copy.exe"), "stale");
  EXPECT_TRUE(actions_.CopyFileWithRetry(system_.modulePath, system_.Path("tmp\\copy.exe")));
  EXPECT_EQ(test::ReadFileBytes(File("tmp/copy.exe")), "MZ installer");
  // A source that does not exist ends in false once the retries are used up.
  EXPECT_FALSE(actions_.CopyFileWithRetry(system_.Path("absent.exe"), system_.Path("tmp\\copy.exe")));
}

TEST_F(InstallerActionsTest, RunDeleteFileDeletesTheInstallerThenItself) {
  test::WriteFileBytes(File("tmp/Tavelin42.exe"), "copy");
  // From here on the running program is the copy in the temporary folder, as it is after the
  // installer has started it.
  system_.modulePath = system_.Path("tmp\\Tavelin42.exe");
  CRunDeleteFileCmd command(actions_);
  // Sets the parameter directly, so this test does not depend on how a command line is parsed.
  command.SetParam(u"FileName", system_.Path("setup.exe"));
  EXPECT_TRUE(command.Run());
  EXPECT_FALSE(fs::exists(File("setup.exe")));
  EXPECT_FALSE(fs::exists(File("tmp/Tavelin42.exe")));
  // The first attempt succeeds, so no pause may occur.
  EXPECT_TRUE(system_.Of("sleep").empty());
}

TEST_F(InstallerActionsTest, RunDeleteFileGivesUpOnALockedInstallerAfterElevenTries) {
  test::WriteFileBytes(File("tmp/Tavelin42.exe"), "copy");
  system_.modulePath = system_.Path("tmp\\Tavelin42.exe");
  // Only the installer is locked; the copy can still be deleted.
  system_.undeletable = {system_.Path("setup.exe")};
  CRunDeleteFileCmd command(actions_);
  command.SetParam(u"FileName", system_.Path("setup.exe"));
  command.Run();
  // Each of the eleven failed tries is followed by a pause, the last one included.
  EXPECT_EQ(system_.Of("sleep").size(), 11u);
  EXPECT_TRUE(fs::exists(File("setup.exe")));
  EXPECT_FALSE(fs::exists(File("tmp/Tavelin42.exe"))) << "the copy still disposes of itself";
}

} // namespace
