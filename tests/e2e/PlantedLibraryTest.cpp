// Libraries the program loads while it runs come from the system folder
// only: copies planted beside an installer under their names are never
// loaded, even on a system where the program cannot switch on the safe
// library search (Windows Vista). And an installer loads the shell's
// libraries only for the actions that need them.
#include <cctype>
#include <cstdlib>

#include "InstallerE2E.h"
#include "PlantedLibrary.h"

using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

class PlantedLibraryE2E : public InstallerE2E {};

// The libraries the program loads at run time (those it loads ahead of the
// system on Vista, and the shell's, which it binds when an action first
// needs them), xmllite, which once read its configuration, and the
// compiler's runtime library, which the 32-bit start-up code loads by name
// if it finds it in the process already.
const std::vector<std::string> kLibraries = {"xmllite", "uxtheme", "userenv", "setupapi",      "apphelp",
                                             "propsys", "cryptbase", "dwmapi", "oleacc",    "clbcatq",
                                             "shell32", "ole32",   "shlwapi", "libgcc_s_dw2-1"};

TEST_F(PlantedLibraryE2E, LibrariesPlantedBesideTheInstallerAreNotLoaded) {
  ASSERT_TRUE(fs::exists(PlantedLibraryDll())) << PlantedLibraryDll();
  const fs::path folder = dir_ / "downloads";
  const std::string exeName = Unique("setup.exe");
  const std::string shortcut = Unique("shortcut");
  InstallerConfigXml config;
  config.Set("SoftCoverMode", "CoverAllFile");
  config.AddShortcut({{"ShortcutPos", "Desktop"}, {"ShortcutName", shortcut}, {"SourceName", "readme.txt"}});
  const fs::path exe = Make({ArchiveOf({{"readme.txt", "hello"}}), config.Document()}, folder / exeName);
  cleanup_.Add(WineFolders::CommonDesktop() / (shortcut + ".lnk"));
  for (const std::string &library : kLibraries) fs::copy_file(PlantedLibraryDll(), folder / (library + ".dll"));
  UnsafeLibrarySearch unsafe(exeName, kLibraries);

  // A load by bare name from that folder takes the planted copy, so a
  // missing marker below means the program never asked that way.
  fs::copy_file(LoadLibraryByNameExe(), folder / "probe.exe");
  EXPECT_EQ(Run(folder / "probe.exe", {"xmllite.dll"}).exitCode, 0);
  ASSERT_TRUE(fs::exists(folder / "xmllite.dll.loaded")) << "the planted library is not found by a bare name";
  fs::remove(folder / "xmllite.dll.loaded");

  const RunResult r = Run(exe);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(FileText(folder / "readme.txt"), "hello");
  EXPECT_TRUE(fs::exists(WineFolders::CommonDesktop() / (shortcut + ".lnk"))) << "the shell was not used";
  for (const std::string &library : kLibraries)
    EXPECT_FALSE(fs::exists(folder / (library + ".dll.loaded"))) << library << ".dll taken from beside the program";
}

// While it lives, Wine reports each library it loads on standard error.
class LibraryLoadTrace {
public:
  LibraryLoadTrace() {
    EnsureWineEnvironment();  // which sets the usual value, kept here
    saved_ = std::getenv("WINEDEBUG");
    setenv("WINEDEBUG", "+loaddll", 1);
  }
  ~LibraryLoadTrace() { setenv("WINEDEBUG", saved_.c_str(), 1); }
  LibraryLoadTrace(const LibraryLoadTrace &) = delete;
  LibraryLoadTrace &operator=(const LibraryLoadTrace &) = delete;

private:
  std::string saved_;
};

// The shell's libraries bring user32 and its set-up along, which costs every
// start under Wine about 50 ms. An installer without actions that extracts
// into its own folder (the most common kind) needs none of them.
TEST_F(PlantedLibraryE2E, AnInstallerWithoutActionsLoadsNoShellLibrary) {
  const fs::path exe = Make({ArchiveOf({{"readme.txt", "hello"}, {"docs/guide.txt", "read me"}})},
                            dir_ / "plain" / "setup.exe");
  RunResult r;
  {
    LibraryLoadTrace trace;
    r = Run(exe, {"x", "-y"});
  }
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(FileText(exe.parent_path() / "docs" / "guide.txt"), "read me");
  std::string loads = r.err;
  for (char &c : loads) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_NE(loads.find("kernel32.dll"), std::string::npos) << "no library load was reported:\n" << r.err;
  for (const char *library : {"user32.dll", "shell32.dll", "ole32.dll", "shlwapi.dll"})
    EXPECT_EQ(loads.find(library), std::string::npos) << library << " was loaded";
}

} // namespace
