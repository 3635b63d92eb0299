// Shared ground of the installer end-to-end tests: each test makes its
// installers with selvane-build in a scratch folder, runs them under Wine and
// removes whatever they left in the Wine prefix.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CommandRecorder.h"
#include "InstallerBuild.h"
#include "PrefixCleanup.h"
#include "TestArchive.h"
#include "TestPaths.h"
#include "WinePrefix.h"
#include "WineRunner.h"

namespace selvane::test {

struct ArchiveFile {
  std::string name;
  std::string data;
  uint64_t unixTime = 1577836800;  // 2020-01-01, stored as the item's modification time
};

// A 7z archive of the files, each LZMA2-packed in a folder of its own.
inline std::string ArchiveOf(const std::vector<ArchiveFile> &files) {
  SevenZipWriter w;
  for (const ArchiveFile &f : files)
    w.AddFile(U(f.name.c_str()), f.data, Method::kLzma2).mTime = (f.unixTime + 11644473600ull) * 10000000ull;
  return w.Build();
}

class InstallerE2E : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(RecorderExe())) GTEST_SKIP() << "no recorder program: " << RecorderExe();
  }

  // A name no other test (or test process) uses in the prefix's shared folders.
  static std::string Unique(const std::string &what) {
    return "SelvaneE2E-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(getpid()) + "-" + what;
  }

  // A file's bytes, or "(missing)": a missing file fails one check, not the test.
  static std::string FileText(const std::filesystem::path &p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) ? ReadFileBytes(p) : "(missing)";
  }

  // Builds the installer; a failed build fails the test.
  std::filesystem::path Make(const InstallerParts &parts, const std::filesystem::path &output) {
    std::filesystem::create_directories(output.parent_path());
    EXPECT_EQ(BuildInstaller(parts, output), 0) << output;
    return output;
  }

  // Runs an installer with its own folder as the current folder.
  RunResult Run(const std::filesystem::path &exe, const std::vector<std::string> &args = {},
                const std::string &input = "") {
    RunOptions options;
    options.workingDirectory = exe.parent_path();
    options.standardInput = input;
    return RunUnderWine(exe, args, options);
  }

  ScratchDir dir_{"installer"};
  PrefixCleanup cleanup_;
};

} // namespace selvane::test
