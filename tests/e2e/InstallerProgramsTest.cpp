// Programs an installer starts: "ExtractBeforeRun" items exactly as written,
// "ExtractAfterRun" items from the target folder unless they are full paths,
// the program path quoted and the rest of the item as its arguments. The
// started program is a recorder that notes its command line.
#include <algorithm>

#include "InstallerE2E.h"
#include "Waiting.h"

using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

class InstallerProgramsE2E : public InstallerE2E {
protected:
  fs::path PlaceRecorder(const fs::path &path) {
    fs::create_directories(path.parent_path());
    WriteFileBytes(path, RecorderBytes());
    return path;
  }
  static std::vector<std::string> CommandLines(const std::vector<RecordedRun> &runs) {
    std::vector<std::string> lines;
    for (const RecordedRun &run : runs) lines.push_back(run.commandLine);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

TEST_F(InstallerProgramsE2E, BeforeItemsRunAsWrittenAndAfterItemsFromTheTargetFolder) {
  const fs::path beside = PlaceRecorder(dir_ / "rec.exe");
  const fs::path absolute = PlaceRecorder(dir_ / "abs" / "rec.exe");
  // A bin folder in the current folder must not stand in for the installed one.
  const fs::path decoy = PlaceRecorder(dir_ / "bin" / "rec.exe");
  const std::string absoluteItem = WinePath(absolute);

  InstallerConfigXml config;
  config.Set("SoftFilePath", "App Dir"); // a space in the target folder
  config.Set("ExtractBeforeRun", "rec.exe before;" + absoluteItem + " early");
  config.Set("ExtractAfterRun", "rec.exe after one;bin\\rec.exe two;" + absoluteItem + " late;");
  const fs::path exe = Make(
      {ArchiveOf({{"rec.exe", RecorderBytes()}, {"bin\\rec.exe", RecorderBytes()}}), config.Document()},
      dir_ / "setup.exe");
  const fs::path target = dir_ / "App Dir";

  const RunResult r = Run(exe);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

  // Before extraction: found by the system's search (the installer's folder
  // first), never in the target folder, which does not even exist yet.
  EXPECT_EQ(CommandLines(WaitForRecordedRuns(beside, 1)), std::vector<std::string>{"rec.exe before"});
  // After extraction: the program path is quoted, the rest of the item
  // follows as its arguments.
  EXPECT_EQ(CommandLines(WaitForRecordedRuns(absolute, 2)),
            (std::vector<std::string>{"\"" + absoluteItem + "\" late", absoluteItem + " early"}));
  EXPECT_EQ(CommandLines(WaitForRecordedRuns(target / "rec.exe", 1)),
            std::vector<std::string>{"\"" + WinePath(target / "rec.exe") + "\" after one"});
  EXPECT_EQ(CommandLines(WaitForRecordedRuns(target / "bin" / "rec.exe", 1)),
            std::vector<std::string>{"\"" + WinePath(target / "bin" / "rec.exe") + "\" two"});
  EXPECT_TRUE(RecordedRuns(decoy).empty());
}

TEST_F(InstallerProgramsE2E, ScriptsRunFromTheTargetFolderWithTheirArguments) {
  // Each script notes its arguments in a file beside itself.
  const auto script = [](const std::string &note) { return "@echo %*> \"%~dp0" + note + "\"\r\n"; };
  fs::create_directories(dir_ / "bin");
  WriteFileBytes(dir_ / "bin" / "tool.cmd", script("tool.txt"));  // the decoy in the current folder
  InstallerConfigXml config;
  config.Set("SoftFilePath", "App Dir");
  config.Set("ExtractAfterRun", "bin\\tool.cmd;my app.cmd /x");
  const fs::path exe = Make({ArchiveOf({{"bin\\tool.cmd", script("tool.txt")}, {"my app.cmd", script("app.txt")}}),
                             config.Document()},
                            dir_ / "setup.exe");
  const RunResult r = Run(exe);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

  const fs::path target = dir_ / "App Dir";
  WaitUntil([&] { return fs::exists(target / "bin" / "tool.txt") && fs::exists(target / "app.txt"); },
            std::chrono::seconds(15));
  EXPECT_TRUE(fs::exists(target / "bin" / "tool.txt")) << "the installed copy ran";
  EXPECT_FALSE(fs::exists(dir_ / "bin" / "tool.txt")) << "the decoy ran";
  EXPECT_EQ(FileText(target / "app.txt"), "/x\r\n");
}

} // namespace
