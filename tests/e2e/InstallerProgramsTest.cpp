// Programs an installer starts: "ExtractBeforeRun" items exactly as written,
// "ExtractAfterRun" items resolved against the target folder unless the text
// before their first backslash exists (a drive, a folder in the current
// folder). The started program is a recorder that notes its command line.
#include <algorithm>

#include "InstallerE2E.h"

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
  const fs::path inCurrentFolder = PlaceRecorder(dir_ / "tools" / "rec.exe");
  const std::string absoluteItem = WinePath(absolute);

  InstallerConfigXml config;
  config.Set("SoftFilePath", "App Dir"); // a space in the target folder
  config.Set("ExtractBeforeRun", "rec.exe before;" + absoluteItem + " early");
  config.Set("ExtractAfterRun",
             "rec.exe after one;bin\\rec.exe two;" + absoluteItem + " late;tools\\rec.exe four;");
  const fs::path exe = Make(
      {ArchiveOf({{"rec.exe", RecorderBytes()}, {"bin\\rec.exe", RecorderBytes()}}), config.Document()},
      dir_ / "setup.exe");
  const fs::path target = dir_ / "App Dir";

  const RunResult r = Run(exe);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

  // Before extraction: found by the system's search (the installer's folder
  // first), never in the target folder, which does not even exist yet.
  EXPECT_EQ(CommandLines(WaitForRecordedRuns(beside, 1)), std::vector<std::string>{"rec.exe before"});
  EXPECT_EQ(CommandLines(WaitForRecordedRuns(absolute, 2)),
            (std::vector<std::string>{absoluteItem + " early", absoluteItem + " late"}));
  // After extraction: the program path inside the target folder is quoted,
  // the rest of the item follows as its arguments.
  EXPECT_EQ(CommandLines(WaitForRecordedRuns(target / "rec.exe", 1)),
            std::vector<std::string>{"\"" + WinePath(target / "rec.exe") + "\" after one"});
  EXPECT_EQ(CommandLines(WaitForRecordedRuns(target / "bin" / "rec.exe", 1)),
            std::vector<std::string>{"\"" + WinePath(target / "bin" / "rec.exe") + "\" two"});
  // "tools" exists in the current folder, so the item is used unchanged.
  const std::vector<RecordedRun> tools = WaitForRecordedRuns(inCurrentFolder, 1);
  EXPECT_EQ(CommandLines(tools), std::vector<std::string>{"tools\\rec.exe four"});
  if (!tools.empty()) {
    EXPECT_EQ(tools[0].folder, WinePath(dir_.path()));
  }
}

} // namespace
