// Shortcuts of the configuration's ShortcutConfig entries under Wine: a .lnk
// in the shared desktop, the shared start-menu programs (with sub-folders) or
// the user's quick-launch folder; unknown positions and names that leave
// their folder are skipped.
#include "InstallerE2E.h"

using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

class InstallerShortcutE2E : public InstallerE2E {};

std::string Utf16(const std::string &ascii) {
  std::string out;
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

bool Holds(const std::string &bytes, const std::string &ascii) {
  return bytes.find(ascii) != std::string::npos || bytes.find(Utf16(ascii)) != std::string::npos;
}

TEST_F(InstallerShortcutE2E, EachPositionGetsItsLinkInItsSpecialFolder) {
  const std::string name = Unique("link");
  // Folders the installer may create on its way to a link.
  fs::path created = WineFolders::QuickLaunch();
  while (!fs::exists(created.parent_path())) created = created.parent_path();
  if (!fs::exists(created)) cleanup_.Add(created);

  struct Case {
    const char *position;
    std::string linkName;
    fs::path expected;  // empty: no link anywhere
    bool described;     // with a description and a working folder
  } cases[] = {
      {"Desktop", name + "-d", WineFolders::CommonDesktop() / (name + "-d.lnk"), true},
      {"StartMenu", name + "-s", WineFolders::CommonPrograms() / (name + "-s.lnk"), false},
      {"Program", name + "\\Vendor App", WineFolders::CommonPrograms() / name / "Vendor App.lnk", false},
      {"StartUp", name + "-q", WineFolders::QuickLaunch() / (name + "-q.lnk"), false},
      {"desktop", name + "-lower", {}, false},
      {"Desktop", "..\\" + name + "-up", {}, false},
  };
  InstallerConfigXml config;
  config.Set("SoftFilePath", "app");
  for (const Case &c : cases) {
    InstallerConfigXml::Fields fields{{"ShortcutPos", c.position}, {"ShortcutName", c.linkName},
                                      {"SourceName", "bin\\tool.exe"}};
    if (c.described)
      fields.insert(fields.end(), {{"FolderName", "bin"}, {"Describe", "Starts the tool"}});
    config.AddShortcut(fields);
  }
  for (const fs::path &p : {WineFolders::CommonDesktop() / (name + "-d.lnk"),
                            WineFolders::CommonPrograms() / (name + "-s.lnk"), WineFolders::CommonPrograms() / name,
                            WineFolders::QuickLaunch() / (name + "-q.lnk"),
                            WineFolders::CommonDesktop() / (name + "-lower.lnk"),
                            WineFolders::CommonDesktop().parent_path() / (name + "-up.lnk")})
    cleanup_.Add(p);

  const fs::path exe = Make({ArchiveOf({{"bin\\tool.exe", "not really a program"}}), config.Document()},
                            dir_ / "setup.exe");
  const RunResult r = Run(exe);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

  const std::string targetPath = WinePath(dir_ / "app" / "bin" / "tool.exe");
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.position) + " " + c.linkName);
    if (c.expected.empty()) continue;
    const std::string link = FileText(c.expected);
    EXPECT_EQ(link.substr(0, 4), std::string("\x4C\0\0\0", 4)) << "a shell link header";
    EXPECT_TRUE(Holds(link, targetPath)) << "points at the extracted file";
    // Description and working folder are the link's UTF-16 strings.
    EXPECT_EQ(link.find(Utf16("Starts the tool")) != std::string::npos, c.described);
    EXPECT_EQ(link.find(Utf16(WinePath(dir_ / "app" / "bin"))) != std::string::npos, c.described);
  }
  EXPECT_FALSE(fs::exists(WineFolders::CommonDesktop() / (name + "-lower.lnk")));
  EXPECT_FALSE(fs::exists(WineFolders::CommonDesktop().parent_path() / (name + "-up.lnk")));
}

} // namespace
