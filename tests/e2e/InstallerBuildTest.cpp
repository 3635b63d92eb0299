// Installers made by selvane-build on Linux, run under Wine: the stub finds
// the configuration and the registry data by resource type and name, the
// registry data reaches the registry through the system's editor, and an
// installer used as the stub of another passes on none of its own: its
// configuration, registry data and archive are replaced or gone; the execution
// level written into the manifest reads back from the installer, which runs
// (Wine does not elevate, so every level simply runs).
#include <set>

#include "InstallerE2E.h"
#include "InstallerManifest.h"
#include "Waiting.h"
#include "WinePrefix.h"

using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

class InstallerBuildE2E : public InstallerE2E {
protected:
  void TearDown() override {
    if (!key_.empty()) RunUnderWine("reg", {"delete", key_, "/f"});
  }
  std::string QueryValue() {
    const RunResult r = RunUnderWine("reg", {"query", key_, "/v", "Value"});
    return r.exitCode == 0 ? r.out : std::string();
  }
  // The registry editor runs on its own after the installer started it.
  bool ValueArrives(const std::string &data) {
    return WaitUntil([&] { return QueryValue().find("REG_SZ    " + data) != std::string::npos; },
                     std::chrono::seconds(15));
  }
  // Registry data files that appeared while `path` ran. Counted around the
  // run alone: another test's cleanup, running beside this one, removes the
  // registry data files that appeared during that test, earlier ones of
  // this test among them.
  size_t RegistryFilesWrittenBy(const fs::path &path) {
    const std::set<std::string> before = RegistryFileNames();
    const RunResult r = Run(path);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    size_t added = 0;
    for (const std::string &name : RegistryFileNames()) added += before.count(name) == 0;
    return added;
  }
  static std::set<std::string> RegistryFileNames() {
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(WineFolders::Temp()))
      if (e.path().filename().string().rfind("Wrenfold-", 0) == 0) names.insert(e.path().filename().string());
    return names;
  }

  std::string key_;
};

TEST_F(InstallerBuildE2E, RegistryDataIsImportedAndNotInheritedWhenTheInstallerIsTheStubOfAnother) {
  key_ = "HKCU\\Software\\" + Unique("key");
  const std::string registry = RegistryFile({"[HKEY_CURRENT_USER\\Software\\" + Unique("key") + "]",
                                             "\"Value\"=\"from the first installer\"", ""});
  InstallerConfigXml first;
  first.Set("SoftFilePath", "first").Set("SoftCoverMode", "CoverAllFile");
  const fs::path a = Make({ArchiveOf({{"a.txt", "a"}}), first.Document(), registry}, dir_ / "a" / "setup.exe");
  EXPECT_EQ(RegistryFilesWrittenBy(a), 1u);
  EXPECT_EQ(FileText(dir_ / "a" / "first" / "a.txt"), "a");
  EXPECT_TRUE(ValueArrives("from the first installer"));

  // The second installer is built on the first: its own configuration (of
  // an odd length, past several file-alignment units) and archive replace
  // the first one's, and without registry data of its own it has none.
  RunUnderWine("reg", {"delete", key_, "/f"});
  InstallerConfigXml second;
  second.Set("SoftFilePath", "second").Set("SoftCoverMode", "CoverAllFile");
  second.AddRaw("<!-- " + std::string(5001, 'x') + " -->");
  const fs::path b = Make({ArchiveOf({{"b.txt", "b"}}), second.Document(), std::nullopt, a}, dir_ / "b" / "setup.exe");
  EXPECT_EQ(RegistryFilesWrittenBy(b), 0u);
  EXPECT_EQ(FileText(dir_ / "b" / "second" / "b.txt"), "b");
  EXPECT_FALSE(fs::exists(dir_ / "b" / "second" / "a.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "b" / "first"));
  EXPECT_EQ(QueryValue(), "");

  // Without registry data nothing is written for the editor.
  const fs::path c = Make({ArchiveOf({{"c.txt", "c"}}), std::nullopt}, dir_ / "c" / "setup.exe");
  EXPECT_EQ(RegistryFilesWrittenBy(c), 0u);
  EXPECT_EQ(FileText(dir_ / "c" / "c.txt"), "c");
}

TEST_F(InstallerBuildE2E, EachExecutionLevelReadsBackFromTheInstallerThatRuns) {
  struct Case {
    std::optional<std::string> elevation;
    const char *choosePath;
    const char *level;
  } cases[] = {
      {std::nullopt, "", "asInvoker"},
      {"highest", "", "highestAvailable"},
      {"admin", "", "requireAdministrator"},
      // Installing into the program-files folder asks for administrator rights by itself.
      {std::nullopt, "ProgramFiles", "requireAdministrator"},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.elevation.value_or("(none)") + " " + c.choosePath);
    const std::string sub = Unique("level" + std::to_string(++n));
    InstallerConfigXml config;
    config.Set("SoftChoosePath", c.choosePath);
    config.Set("SoftFilePath", sub);
    const fs::path exe = Make({ArchiveOf({{"f.txt", "f"}}), config.Document(), std::nullopt, {}, c.elevation},
                              dir_ / sub / "setup.exe");
    EXPECT_EQ(ExecutionLevelOf(ManifestOf(ReadFileBytes(exe))), c.level);
    const fs::path target = (std::string(c.choosePath).empty() ? exe.parent_path() : WineFolders::ProgramFiles()) / sub;
    cleanup_.Add(target);
    const RunResult r = Run(exe);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(FileText(target / "f.txt"), "f");
  }
}

} // namespace
