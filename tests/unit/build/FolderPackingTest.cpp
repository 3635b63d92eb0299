// selvane-build --from's packer, end to end on the native side: a folder
// packed with every method, with and without 7zAES (names encrypted or not),
// comes back identical through the native self-extractor and through bsdtar
// (an independent reader), which also restores the Unix modes; a wrong
// password is refused without leaving damaged files; links are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "ArchivePacker.h"
#include "NativeSfx.h"
#include "PackSourceTree.h"
#include "ProgramRunner.h"
#include "SfxHarness.h"
#include "SourceTree.h"
#include "TestPaths.h"

namespace fs = std::filesystem;
using namespace selvane;
using namespace selvane::build;
using test::ScratchDir;

namespace {

// Keeps the archive in memory. Write only appends, while Rewrite replaces bytes that are already
// there and never makes the archive longer.
class MemoryArchive final : public ArchiveOutput {
public:
  void Write(const void *data, size_t size) override { bytes.append(static_cast<const char *>(data), size); }
  void Rewrite(uint64_t offset, const void *data, size_t size) override {
    // The fatal assertion returns from Rewrite, so memcpy does not run past the end of the string.
    ASSERT_LE(offset + size, bytes.size());
    std::memcpy(&bytes[offset], data, size);
  }
  std::string bytes;
};

// options is taken by value because the source folder is filled in here.
std::string Pack(const fs::path &folder, PackOptions options) {
  options.sourceFolder = Utf8ToUtf16(folder.string());
  MemoryArchive archive;
  PackFolder(options, archive);
  return archive.bytes;
}

struct PackCase {
  // Also becomes the last part of the test's name, so it has to be unique and made of letters and
  // digits.
  const char *name;
  PackMethod method;
  unsigned level;
  uint64_t blockSize;      // 0: the default
  const char *password;    // null: not encrypted
  bool encryptNames;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const PackCase &c, std::ostream *os) { *os << c.name; }

class FolderPacking : public ::testing::TestWithParam<PackCase> {
protected:
  void SetUp() override { test::MakePackSourceTree(source_ / "tree"); }

  // Packs the tree anew for each test, with the settings of the current case. A null password
  // leaves the option at its default, and the others are turned from UTF-8 into UTF-16.
  std::string PackCaseTree() const {
    const PackCase &c = GetParam();
    PackOptions o;
    o.method = c.method;
    o.level = c.level;
    o.blockSize = c.blockSize;
    o.threads = 2;
    if (c.password) o.password = Utf8ToUtf16(c.password);
    o.encryptNames = c.encryptNames;
    return Pack(source_ / "tree", o);
  }

  std::map<std::string, std::string> Source() const { return test::TreeContents(source_ / "tree"); }

  ScratchDir source_{"pack-src"};
};

std::map<std::string, std::string> ExtractedBy(const test::NativeSfx &sfx) {
  std::map<std::string, std::string> tree = sfx.Extracted();
  tree.erase("setup.7z");  // where a sanitizer build keeps the archive
  return tree;
}

TEST_P(FolderPacking, ComesBackIdenticalThroughTheNativeSelfExtractor) {
  const PackCase &c = GetParam();
  test::NativeSfx sfx(PackCaseTree(), "pack-sfx");
  std::vector<std::string> args = {"x", "-y"};
  // The password follows the switch directly, as UTF-8 bytes, so the non-ASCII one also has to
  // survive the way through the command line.
  if (c.password) args.push_back(std::string("-p") + c.password);
  const test::RunResult r = sfx.Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  // Whole maps are compared, so a missing, additional or changed file fails the test.
  EXPECT_EQ(ExtractedBy(sfx), Source());
}

TEST_P(FolderPacking, BsdtarReadsWhatIsNotEncrypted) {
  const PackCase &c = GetParam();
  ScratchDir out("pack-bsdtar");
  test::WriteFileBytes(out / "payload.7z", PackCaseTree());
  // bsdtar changes into the -C folder and does not create it.
  fs::create_directories(out / "x");
  const test::RunResult r = test::RunProgram({"/usr/bin/bsdtar", "-xf", (out / "payload.7z").string(), "-C", (out / "x").string()});
  if (c.password) {
    EXPECT_NE(r.exitCode, 0) << "bsdtar has no 7zAES; it must not pass off an encrypted archive as extracted";
    return;
  }
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(test::TreeContents(out / "x"), Source());
  // The contents above say nothing about modes, so one executable and one read-only file are
  // looked at separately. The read-only file may have no write bit for owner, group or others.
  const fs::perms exec = fs::status(out / "x" / test::kExecutableFile).permissions();
  EXPECT_NE(exec & fs::perms::owner_exec, fs::perms::none) << "the Unix mode travels in the attributes";
  const fs::perms readOnly = fs::status(out / "x" / test::kReadOnlyFile).permissions();
  EXPECT_EQ(readOnly & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write), fs::perms::none);
}

// Each row runs through both tests above. The last two differ in more than the method: one leaves
// the names readable, the other encrypts them and uses a password outside ASCII. The lambda at the
// end takes the test names from the rows.
INSTANTIATE_TEST_SUITE_P(
    Methods, FolderPacking,
    ::testing::Values(PackCase{"Lzma2", PackMethod::kLzma2, 6, 0, nullptr, false},
                      // Blocks far smaller than the files: many independent blocks per folder.
                      PackCase{"Lzma2SmallBlocks", PackMethod::kLzma2, 3, 64 << 10, nullptr, false},
                      PackCase{"Lzma", PackMethod::kLzma, 5, 0, nullptr, false},
                      PackCase{"Ppmd", PackMethod::kPpmd, 6, 0, nullptr, false},
                      PackCase{"Copy", PackMethod::kCopy, 6, 0, nullptr, false},
                      PackCase{"LevelZeroStores", PackMethod::kLzma2, 0, 0, nullptr, false},
                      PackCase{"Encrypted", PackMethod::kLzma2, 6, 0, "correct horse", false},
                      PackCase{"EncryptedNames", PackMethod::kPpmd, 4, 0, "пароль 密码", true}),
    [](const ::testing::TestParamInfo<PackCase> &info) { return std::string(info.param.name); });

// Method, level and block size stay at the defaults of PackOptions; the tests here vary only
// whether the names are encrypted.
class EncryptedPacking : public ::testing::Test {
protected:
  void SetUp() override { test::MakePackSourceTree(source_ / "tree"); }
  std::string PackEncrypted(bool encryptNames) const {
    PackOptions o;
    o.password = u"s3cret";
    o.encryptNames = encryptNames;
    return Pack(source_ / "tree", o);
  }
  ScratchDir source_{"pack-enc"};
};

TEST_F(EncryptedPacking, AsksForThePasswordOfEncryptedNames) {
  test::NativeSfx sfx(PackEncrypted(true), "pack-ask");
  test::RunOptions options;
  // No -p switch is given, so the password has to come from standard input, ended by a newline as
  // if typed. With encrypted names the program cannot even list the items before it has it.
  options.standardInput = "s3cret\n";
  const test::RunResult r = sfx.Run({"x", "-y"}, options);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  // Leaving out the first letter accepts both "Password" and "password".
  EXPECT_NE(r.out.find("assword"), std::string::npos) << "the program asked for it: " << r.out;
  EXPECT_EQ(ExtractedBy(sfx), test::TreeContents(source_ / "tree"));
}

TEST_F(EncryptedPacking, WrongPasswordLeavesNoDamagedFile) {
  test::NativeSfx sfx(PackEncrypted(false), "pack-wrong");
  const test::RunResult r = sfx.Run({"x", "-y", "-pwrong"});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  const std::map<std::string, std::string> source = test::TreeContents(source_ / "tree");
  // Files may be missing after the failure, but one that is there must belong to the source and
  // match it byte for byte. An empty folder would pass this loop.
  for (const auto &[name, bytes] : ExtractedBy(sfx)) {
    ASSERT_TRUE(source.count(name)) << name;
    EXPECT_EQ(bytes, source.at(name)) << name << " was left with wrong content";
  }
  // This file must be gone altogether, not left behind empty or cut short.
  EXPECT_FALSE(fs::exists(sfx.dir() / "docs/readme.txt"));
}

TEST(SourceTreeScan, RefusesSymbolicLinksByName) {
  ScratchDir dir("pack-link");
  test::WriteFileBytes(dir / "target.txt", "x");
  fs::create_directories(dir / "sub");
  // The link points to a file inside the scanned folder, so even a target that would be packed
  // anyway does not make it acceptable.
  fs::create_symlink(dir / "target.txt", dir / "sub" / "link.txt");
  try {
    ScanSourceTree(Utf8ToUtf16(dir.path().string()));
    // FAIL returns from the test and throws nothing, so the handler below does not catch it.
    FAIL() << "a link was packed";
  } catch (const PackError &e) {
    // The message has to give the link's path relative to the scanned folder, with a forward
    // slash, and the reason, so that the user can find it.
    EXPECT_NE(std::string(e.what()).find("sub/link.txt"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
  }
}

} // namespace
