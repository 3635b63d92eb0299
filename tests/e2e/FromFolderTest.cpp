// Installers made by `selvane-build --from FOLDER`, as users make them: run
// under Wine they write the very tree of the folder, with its read-only and
// hidden attributes; bsdtar (an independent reader) extracts the same tree
// from the installer's archive; an encrypted installer asks for its
// password, extracts with it and refuses a wrong one (bsdtar, without 7zAES,
// cannot read it); links are refused.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "PackSourceTree.h"
#include "SfxHarness.h"
#include "TestArchive.h"
#include "TestPaths.h"

using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

class FromFolderE2E : public ::testing::Test {
protected:
  void SetUp() override { MakePackSourceTree(source_ / "tree"); }

  // Runs selvane-build --from on the tree into the harness's setup.exe.
  int BuildFrom(const SfxHarness &sfx, const std::string &extra = "") const {
    const std::string command = "'" + InstallerBuilder().string() + "' --from '" + (source_ / "tree").string() +
                                "' --stub '" + WindowsExe().string() + "' --output '" + sfx.exe().string() + "' " + extra +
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

// The archive inside an installer: from the first signature header whose
// CRC holds (the program's own code holds the signature bytes too).
std::string ArchiveOf(const std::string &installer) {
  const std::string signature("7z\xBC\xAF\x27\x1C", 6);
  for (size_t at = installer.find(signature); at != std::string::npos; at = installer.find(signature, at + 1)) {
    if (at + 32 > installer.size()) break;
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= uint32_t(uint8_t(installer[at + 8 + i])) << (8 * i);
    if (TestCrc(installer.substr(at + 12, 20)) == stored) return installer.substr(at);
  }
  return {};
}

// bsdtar reads the archive that --from wrote into the installer. (It finds
// archives inside executables on its own only when they start between 156
// and 384 KiB into the file, which the program's stub is too large for.)
TEST_F(FromFolderE2E, BsdtarExtractsTheSameTreeFromTheInstallersArchive) {
  SfxHarness sfx("from-bsdtar");
  ASSERT_EQ(BuildFrom(sfx, "--method lzma2 --level 5 --block-size 64k"), 0) << BuildLog();
  const ScratchDir out("from-bsdtar-out");
  WriteFileBytes(out / "payload.7z", ArchiveOf(ReadFileBytes(sfx.exe())));
  fs::create_directories(out / "x");
  const RunResult r = RunProgram({"/usr/bin/bsdtar", "-xf", (out / "payload.7z").string(), "-C", (out / "x").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(TreeContents(out / "x"), Source());
}

TEST_F(FromFolderE2E, EncryptedInstallerAsksForThePasswordAndRefusesAWrongOne) {
  SfxHarness sfx("from-enc");
  ASSERT_EQ(BuildFrom(sfx, "--password 'open sesame' --encrypt-names"), 0) << BuildLog();
  // The names are encrypted too: the program asks again at the prompt.
  std::string wrongAnswers;
  for (int i = 0; i < 8; ++i) wrongAnswers += "wrong " + std::to_string(i) + "\r\n";
  const RunResult wrong = sfx.Run({"-y", "-pnot-it"}, wrongAnswers);
  EXPECT_EQ(wrong.exitCode, 2) << wrong.out << wrong.err;
  EXPECT_TRUE(sfx.Extracted().empty()) << "nothing written with a wrong password";
  const RunResult asked = sfx.Run({"-y"}, "open sesame\r\n");
  ASSERT_EQ(asked.exitCode, 0) << asked.out << asked.err;
  EXPECT_NE(asked.out.find("assword"), std::string::npos) << asked.out;
  EXPECT_EQ(sfx.Extracted(), Source());
  const ScratchDir out("from-enc-bsdtar");
  WriteFileBytes(out / "payload.7z", ArchiveOf(ReadFileBytes(sfx.exe())));
  EXPECT_NE(RunProgram({"/usr/bin/bsdtar", "-xf", (out / "payload.7z").string(), "-C", out.path().string()}).exitCode, 0)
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
