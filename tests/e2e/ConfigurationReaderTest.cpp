// The Windows build reads configuration documents through the system's XML
// reader; it must give the same store as the native build's reader for every
// document of the shared table.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestPaths.h"
#include "WineRunner.h"

namespace fs = std::filesystem;
using namespace selvane::test;

TEST(ConfigurationReaderE2E, WindowsReaderGivesTheSameStoreForEveryDocument) {
  const fs::path tool = WindowsExe().parent_path() / "selvane-build.exe";
  ASSERT_TRUE(fs::exists(tool)) << tool;
  const fs::path cases = SourceDir() / "tests" / "data" / "installer" / "config-cases";
  int checked = 0;
  for (const auto &entry : fs::directory_iterator(cases)) {
    if (entry.path().extension() != ".xml") continue;
    SCOPED_TRACE(entry.path().filename().string());
    fs::path expected = entry.path();
    expected.replace_extension(".expected");
    const RunResult r = RunUnderWine(tool, {"--show-config", WinePath(entry.path())});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The Windows tool writes its listing in text mode.
    std::string listing = r.out;
    for (size_t p; (p = listing.find("\r\n")) != std::string::npos;) listing.erase(p, 1);
    // The store, without the execution level the tool adds after it.
    EXPECT_EQ(listing.substr(0, listing.find("[Manifest]\n")), ReadFileBytes(expected));
    ++checked;
  }
  EXPECT_GT(checked, 0);
}
