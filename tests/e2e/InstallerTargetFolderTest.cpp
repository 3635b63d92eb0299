// Where an installer puts its files: the base folder chosen by
// "SoftChoosePath" (application data, program files, or the installer's own
// folder for "CurrentPath", absent or unknown values) with the sub-folder of
// "SoftFilePath" below it; the -o switch never decides.
#include "InstallerE2E.h"

using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

class InstallerTargetFolderE2E : public InstallerE2E {};

TEST_F(InstallerTargetFolderE2E, BaseFolderAndSubFolderDecideWhereFilesGo) {
  enum class Base { kAppData, kProgramFiles, kInstallerFolder };
  struct Case {
    std::optional<std::string> choosePath;
    std::string filePath;  // "" for none; "@" stands for a unique top folder
    Base base;
  } cases[] = {
      {"AppData", "", Base::kAppData},
      {"AppData", "@\\Vendor App", Base::kAppData},
      {"ProgramFiles", "", Base::kProgramFiles},
      {"ProgramFiles", "@\\Vendor\\App", Base::kProgramFiles},
      {"CurrentPath", "", Base::kInstallerFolder},
      {"CurrentPath", "Tools\\Bin", Base::kInstallerFolder},
      {"appdata", "", Base::kInstallerFolder},      // values are case-sensitive
      {"Desktop", "Tools", Base::kInstallerFolder}, // unknown base
      {std::nullopt, "", Base::kInstallerFolder},
      {std::nullopt, "Tools", Base::kInstallerFolder},
  };
  int n = 0;
  for (const Case &c : cases) {
    ++n;
    SCOPED_TRACE(c.choosePath.value_or("(absent)") + " + " + c.filePath);
    const std::string top = Unique(std::to_string(n));
    std::string filePath = c.filePath;
    if (filePath.rfind('@', 0) == 0) filePath.replace(0, 1, top);
    // Without a sub-folder the files land directly in a shared folder, so
    // their names are unique there.
    const std::string fileName = top + ".txt", innerFolder = top + "-docs";

    InstallerConfigXml config;
    if (c.choosePath) config.Set("SoftChoosePath", *c.choosePath);
    if (!filePath.empty()) config.Set("SoftFilePath", filePath);
    config.Set("SoftCoverMode", "CoverAllFile");
    const fs::path folder = dir_ / ("case" + std::to_string(n));
    const fs::path exe = Make({ArchiveOf({{fileName, "top"}, {innerFolder + "\\inner.txt", "inner"}}), config.Document()},
                              folder / "setup.exe");

    fs::path target = c.base == Base::kAppData        ? WineFolders::AppData()
                      : c.base == Base::kProgramFiles ? WineFolders::ProgramFiles()
                                                      : folder;
    if (c.base != Base::kInstallerFolder && filePath.empty()) {
      cleanup_.Add(target / fileName);
      cleanup_.Add(target / innerFolder);
    } else if (c.base != Base::kInstallerFolder) {
      cleanup_.Add(target / top);
    }
    std::string relative = filePath;
    for (char &ch : relative)
      if (ch == '\\') ch = '/';
    target /= relative;

    // -o names a folder that must stay untouched.
    const RunResult r = Run(exe, {"-o" + WinePath(dir_ / "elsewhere")});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(FileText(target / fileName), "top");
    EXPECT_EQ(FileText(target / innerFolder / "inner.txt"), "inner");
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
  }
}

} // namespace
