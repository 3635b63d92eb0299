// Every build reads configuration documents with the same TinyXML, so the
// Windows program and the native selvane-build must make the same store of
// every document of the shared table: the Windows tool lists it alike, and an
// installer built from it puts its files where the native listing says.
#include <algorithm>
#include <filesystem>

#include "InstallerE2E.h"
#include "ProgramRunner.h"

namespace fs = std::filesystem;
using namespace selvane::test;

namespace {

fs::path CasesDir() { return SourceDir() / "tests" / "data" / "installer" / "config-cases"; }

std::vector<fs::path> CaseDocuments() {
  std::vector<fs::path> documents;
  for (const auto &entry : fs::directory_iterator(CasesDir()))
    if (entry.path().extension() == ".xml") documents.push_back(entry.path());
  std::sort(documents.begin(), documents.end());
  return documents;
}

std::string ExpectedListing(fs::path document) { return ReadFileBytes(document.replace_extension(".expected")); }

// A listing's store, without the execution level the tool lists after it.
std::string StoreListing(const std::string &listing) { return listing.substr(0, listing.find("[Manifest]\n")); }

// The value of an Application key in a listing (its "key=value" line before
// the first shortcut), empty when absent.
std::string ListedValue(const std::string &listing, const std::string &key) {
  const std::string application = listing.substr(0, listing.find("[Shortcut]"));
  const std::string line = "\n" + key + "=";
  const size_t at = application.find(line);
  if (at == std::string::npos) return "";
  const size_t start = at + line.size();
  return application.substr(start, application.find('\n', start) - start);
}

class ConfigurationReaderE2E : public InstallerE2E {
protected:
  // Marks for removal what the shortcut entries of a listing may create in
  // the shared folders: the top folder or file of each shortcut name.
  void CleanUpShortcuts(const std::string &listing) {
    const std::string field = "\nShortcutName=";
    for (size_t at = listing.find(field); at != std::string::npos; at = listing.find(field, at + 1)) {
      const size_t start = at + field.size();
      const std::string name = listing.substr(start, listing.find('\n', start) - start);
      const std::string top = name.substr(0, name.find('\\'));
      for (const fs::path &folder :
           {WineFolders::CommonDesktop(), WineFolders::CommonPrograms(), WineFolders::QuickLaunch()}) {
        cleanup_.Add(folder / top);
        cleanup_.Add(folder / (top + ".lnk"));
      }
    }
  }
};

TEST_F(ConfigurationReaderE2E, WindowsToolListsEveryDocumentAsExpected) {
  const fs::path tool = WindowsExe().parent_path() / "selvane-build.exe";
  ASSERT_TRUE(fs::exists(tool)) << tool;
  for (const fs::path &document : CaseDocuments()) {
    SCOPED_TRACE(document.filename().string());
    const RunResult r = RunUnderWine(tool, {"--show-config", WinePath(document)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The Windows tool writes its listing in text mode.
    std::string listing = r.out;
    for (size_t p; (p = listing.find("\r\n")) != std::string::npos;) listing.erase(p, 1);
    EXPECT_EQ(StoreListing(listing), ExpectedListing(document));
  }
}

TEST_F(ConfigurationReaderE2E, InstallerPutsItsFilesWhereTheNativeListingSays) {
  for (const fs::path &document : CaseDocuments()) {
    const std::string name = document.stem().string();
    SCOPED_TRACE(name);
    const RunResult shown = RunProgram({SelvaneBuildTool().string(), "--show-config", document.string()});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(StoreListing(shown.out), ExpectedListing(document));

    const std::string fileName = Unique(name) + ".txt";
    const fs::path folder = dir_ / name;
    fs::create_directories(folder);
    if (BuildInstaller({ArchiveOf({{fileName, name}}), ReadFileBytes(document)}, folder / "setup.exe") != 0) {
      // The tool refuses a document TinyXML does not parse; an installer
      // carrying one would read nothing.
      EXPECT_EQ(StoreListing(shown.out), "[Application]\n");
      continue;
    }
    const std::string choosePath = ListedValue(shown.out, "SoftChoosePath");
    std::string subFolder = ListedValue(shown.out, "SoftFilePath");
    const fs::path base = choosePath == "AppData"        ? WineFolders::AppData()
                          : choosePath == "ProgramFiles" ? WineFolders::ProgramFiles()
                                                         : folder;
    for (char &c : subFolder)
      if (c == '\\') c = '/';
    const fs::path target = (base / subFolder).lexically_normal();
    if (base != folder) cleanup_.Add(subFolder.empty() ? target / fileName : base / *fs::path(subFolder).begin());

    CleanUpShortcuts(shown.out);
    const RunResult r = Run(folder / "setup.exe");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(FileText(target / fileName), name) << "expected in " << target;
  }
}

} // namespace
