// Installers made by `selvane-build --from FOLDER`, as users make them: run
// under Wine they write the very tree of the folder, with its read-only and
// hidden attributes; bsdtar (an independent reader) extracts the same tree
// from the installer file itself; an encrypted installer asks for its
// password, extracts with it and refuses a wrong one; links are refused.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "PackSourceTree.h"
#include "SfxHarness.h"
#include "TestPaths.h"

using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

class FromFolderE2E : public ::testing::Test {
protected:
  void SetUp() override { MakePackSourceTree(source_ / "tree"); }

  // Runs selvane-build --from on the tree into the harness's setup.exe.
  int BuildFrom(const SfxHarness &sfx, const std::string &extra = "", const fs::path &folder = {}) const {
    const std::string command = "'" + InstallerBuilder().string() + "' --from '" +
                                (folder.empty() ? source_ / "tree" : folder).string() + "' --stub '" +
                                WindowsExe().string() + "' --output '" + sfx.exe().string() + "' " + extra +
                                " >'" + (source_ / "build.log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string BuildLog() const { return ReadFileBytes(source_ / "build.log"); }
  std::map<std::string, std::string> Source() const { return TreeContents(source_ / "tree"); }

  ScratchDir source_{"from-src"};
};

TEST_F(FromFolderE2E, InstallerWritesTheFolderWithItsAttributes) {
  SfxHarness sfx("from-plain");
  ASSERT_EQ(BuildFrom(sfx), 0) << BuildLog();
  const RunResult r = sfx.Run({"-y"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(sfx.Extracted(), Source());
  const std::map<std::string, std::string> docs = WindowsAttributes(sfx.dir() / "docs");
  EXPECT_EQ(docs.at("read-only.txt"), "R");
  EXPECT_EQ(docs.at("readme.txt"), "");
  EXPECT_EQ(WindowsAttributes(sfx.dir()).at(kHiddenFile), "H");
}

TEST_F(FromFolderE2E, BsdtarExtractsTheSameTreeFromTheInstaller) {
  SfxHarness sfx("from-bsdtar");
  ASSERT_EQ(BuildFrom(sfx, "--method lzma2 --level 5 --block-size 64k"), 0) << BuildLog();
  const ScratchDir out("from-bsdtar-out");
  const RunResult r = RunProgram({"/usr/bin/bsdtar", "-xf", sfx.exe().string(), "-C", out.path().string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(TreeContents(out.path()), Source());
}

TEST_F(FromFolderE2E, EncryptedInstallerAsksForThePasswordAndRefusesAWrongOne) {
  SfxHarness sfx("from-enc");
  ASSERT_EQ(BuildFrom(sfx, "--password 'open sesame' --encrypt-names"), 0) << BuildLog();
  // The names are encrypted too: the program asks again at the prompt.
  const RunResult wrong = sfx.Run({"-y", "-pnot-it"}, "still not\r\nwrong again\r\nno\r\n");
  EXPECT_EQ(wrong.exitCode, 2) << wrong.out << wrong.err;
  EXPECT_TRUE(sfx.Extracted().empty()) << "nothing written with a wrong password";
  const RunResult asked = sfx.Run({"-y"}, "open sesame\r\n");
  ASSERT_EQ(asked.exitCode, 0) << asked.out << asked.err;
  EXPECT_NE(asked.out.find("assword"), std::string::npos) << asked.out;
  EXPECT_EQ(sfx.Extracted(), Source());
  const ScratchDir out("from-enc-bsdtar");
  EXPECT_NE(RunProgram({"/usr/bin/bsdtar", "-xf", sfx.exe().string(), "-C", out.path().string()}).exitCode, 0)
      << "bsdtar has no 7zAES";
}

TEST_F(FromFolderE2E, SymbolicLinksAreRefusedAndNoInstallerIsLeft) {
  fs::create_symlink(source_ / "tree" / "docs" / "readme.txt", source_ / "tree" / "readme-link.txt");
  SfxHarness sfx("from-link");
  EXPECT_EQ(BuildFrom(sfx), 1);
  EXPECT_NE(BuildLog().find("readme-link.txt is a symbolic link"), std::string::npos) << BuildLog();
  EXPECT_FALSE(fs::exists(sfx.exe()));
  EXPECT_TRUE(fs::is_empty(sfx.dir())) << "no partial output left";
}

} // namespace
