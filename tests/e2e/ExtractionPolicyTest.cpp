// Existing files under Wine: the overwrite question answered through standard
// input (y, n, a, s, u, q and retries), the configured overwrite and update
// modes of an installer built by selvane-build, and the password read from
// standard input or given with -p.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "FolderBuilders.h"
#include "TestArchive.h"
#include "SfxHarness.h"
#include "console/ConsoleTexts.h"

using namespace selvane;
using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

size_t Count(const std::string &haystack, const std::string &needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

struct AnswerCase {
  const char *name;
  const char *input;
  int exitCode;
  size_t questions;  // "already exists" lines
  size_t prompts;    // answer-letter lines (a rejected answer asks again)
  Tree tree;
  std::vector<std::string> args = {};
};

class OverwriteAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(OverwriteAnswer, HasItsEffectOnThisAndLaterConflicts) {
  const AnswerCase &c = GetParam();
  SevenZipWriter w;
  for (const char *name : {"a.txt", "b.txt", "c.txt"}) w.AddFile(U(name), std::string("new ") + name[0]);
  SfxHarness sfx;
  sfx.Append(w.Build());
  for (const char *name : {"a.txt", "b.txt", "c.txt"}) WriteFileBytes(sfx.dir() / name, "old");

  const RunResult r = sfx.Run(c.args, c.input);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  EXPECT_EQ(Count(r.out, text::kAlreadyExists), c.questions);
  EXPECT_EQ(Count(r.out, text::kAnswerLetters), c.prompts);
  EXPECT_EQ(sfx.Extracted(), c.tree);
  // The first question, exactly.
  const std::string question = std::string("\n") + text::kFile + "\"" + WinePath(sfx.dir() / "a.txt") + "\"" +
                               text::kAlreadyExists + "\n" + text::kWithNewFile + "\"a.txt\"" + text::kOverwrite +
                               "\n? " + text::kAnswerLetters;
  EXPECT_NE(r.out.find(question), std::string::npos);
  if (c.exitCode == 255) {
    EXPECT_EQ(r.err, "\n\nBreak signaled\n");
  }
}

const Tree kAllOld = {{"a.txt", "old"}, {"b.txt", "old"}, {"c.txt", "old"}};
const Tree kAllNew = {{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}};

INSTANTIATE_TEST_SUITE_P(
    Answers, OverwriteAnswer,
    ::testing::Values(
        // yes: this file only; the next two questions are answered no.
        AnswerCase{"Yes", "y\nn\nn\n", 0, 3, 3, {{"a.txt", "new a"}, {"b.txt", "old"}, {"c.txt", "old"}}},
        AnswerCase{"UpperCaseYes", "Y\nn\nn\n", 0, 3, 3, {{"a.txt", "new a"}, {"b.txt", "old"}, {"c.txt", "old"}}},
        // Not one letter, or an empty line: the letters are shown again.
        AnswerCase{"RetryThenYes", "yes\n\n  y \nn\nn\n", 0, 3, 5,
                   {{"a.txt", "new a"}, {"b.txt", "old"}, {"c.txt", "old"}}},
        AnswerCase{"No", "n\ny\nn\n", 0, 3, 3, {{"a.txt", "old"}, {"b.txt", "new b"}, {"c.txt", "old"}}},
        AnswerCase{"All", "a\n", 0, 1, 1, kAllNew},
        AnswerCase{"SkipAll", "s\n", 0, 1, 1, kAllOld},
        // -y is accepted, but only the configuration chooses the overwrite mode.
        AnswerCase{"YesSwitchStillAsks", "s\n", 0, 1, 1, kAllOld, {"-y"}},
        // Auto rename: every conflict from here on gets a new unique name.
        AnswerCase{"AutoRenameAll", "u\n", 0, 1, 1,
                   {{"a.txt", "old"}, {"b.txt", "old"}, {"c.txt", "old"},
                    {"a (2).txt", "new a"}, {"b (2).txt", "new b"}, {"c (2).txt", "new c"}}},
        AnswerCase{"Quit", "n\nq\n", 255, 2, 2, kAllOld},
        // A last line without a line feed still counts.
        AnswerCase{"LastLineWithoutLineFeed", "a", 0, 1, 1, kAllNew},
        // End of input is a break; files already written stay.
        AnswerCase{"EndOfInputAfterYes", "y\n", 255, 2, 2, {{"a.txt", "new a"}, {"b.txt", "old"}, {"c.txt", "old"}}}),
    [](const ::testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

// Installers whose configuration sets the overwrite and update modes.
constexpr int64_t kItemTime = 1600000000;  // every item's modification time (Unix seconds)

uint64_t FileTimeOf(int64_t unixSeconds) { return 116444736000000000ull + uint64_t(unixSeconds) * 10000000ull; }

void SetMTime(const fs::path &p, int64_t unixSeconds) {
  const struct timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
}

struct ModeCase {
  const char *name;
  std::vector<std::pair<std::string, std::string>> keys;
  const char *input;  // answers, for the modes that ask
  size_t questions;
  Tree tree;
};

class ConfiguredModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ConfiguredModes, DecideWhichFilesAreWritten) {
  const ModeCase &c = GetParam();
  SevenZipWriter w;
  for (const char *name : {"older.txt", "newer.txt", "same.txt", "ro.txt", "missing.txt", "dir/missing2.txt"})
    w.AddFile(U(name), std::string("new ") + name).mTime = FileTimeOf(kItemTime);
  SfxHarness sfx;
  sfx.Build(w.Build(), ConfigDocument(c.keys));
  // Existing files: older, newer or as old as the items; one read-only.
  const std::pair<const char *, int64_t> existing[] = {
      {"older.txt", kItemTime - 100}, {"newer.txt", kItemTime + 100}, {"same.txt", kItemTime}, {"ro.txt", kItemTime - 100}};
  for (const auto &[name, time] : existing) {
    WriteFileBytes(sfx.dir() / name, "old");
    SetMTime(sfx.dir() / name, time);
  }
  fs::permissions(sfx.dir() / "ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const RunResult r = sfx.Run({}, c.input);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(Count(r.out, text::kAlreadyExists), c.questions);
  EXPECT_EQ(sfx.Extracted(), c.tree);
}

Tree With(Tree tree, const std::vector<std::pair<std::string, std::string>> &changes) {
  for (const auto &[name, content] : changes) {
    if (content.empty())
      tree.erase(name);
    else
      tree[name] = content;
  }
  return tree;
}

const Tree kBefore = {{"older.txt", "old"}, {"newer.txt", "old"}, {"same.txt", "old"}, {"ro.txt", "old"},
                      {"dir", "<dir>"}};
const Tree kEverythingNew = With(kBefore, {{"older.txt", "new older.txt"},
                                           {"newer.txt", "new newer.txt"},
                                           {"same.txt", "new same.txt"},
                                           {"ro.txt", "new ro.txt"},
                                           {"missing.txt", "new missing.txt"},
                                           {"dir/missing2.txt", "new dir/missing2.txt"}});
const Tree kOnlyMissingNew = With(kBefore, {{"missing.txt", "new missing.txt"},
                                            {"dir/missing2.txt", "new dir/missing2.txt"}});
// Update: only items strictly newer than the existing file replace it.
const Tree kUpdated = With(kOnlyMissingNew, {{"older.txt", "new older.txt"}, {"ro.txt", "new ro.txt"}});

INSTANTIATE_TEST_SUITE_P(
    Modes, ConfiguredModes,
    ::testing::Values(
        ModeCase{"CoverAllFile", {{"SoftCoverMode", "CoverAllFile"}}, "", 0, kEverythingNew},
        ModeCase{"CoverSkipExistFile", {{"SoftCoverMode", "CoverSkipExistFile"}}, "", 0, kOnlyMissingNew},
        ModeCase{"CoverBeforeCoverageAsks", {{"SoftCoverMode", "CoverBeforeCoverage"}}, "s\n", 1, kOnlyMissingNew},
        // Keys are case-sensitive: a lower-case mode means ask.
        ModeCase{"LowerCaseModeAsks", {{"SoftCoverMode", "coverallfile"}}, "a\n", 1, kEverythingNew},
        ModeCase{"ReplaceFile", {{"SoftCoverMode", "CoverAllFile"}, {"SoftUpdateMode", "ReplaceFile"}}, "", 0,
                 kEverythingNew},
        ModeCase{"UpdateFile", {{"SoftCoverMode", "CoverAllFile"}, {"SoftUpdateMode", "UpdateFile"}}, "", 0, kUpdated},
        // Only existing files are updated; folders are still made.
        ModeCase{"OnlyUpdateExistFile",
                 {{"SoftCoverMode", "CoverAllFile"}, {"SoftUpdateMode", "OnlyUpdateExistFile"}}, "", 0,
                 With(kUpdated, {{"missing.txt", ""}, {"dir/missing2.txt", ""}})},
        // The update rule comes first; the overwrite mode then still applies.
        ModeCase{"UpdateFileAsks", {{"SoftUpdateMode", "UpdateFile"}}, "a\n", 1, kUpdated},
        ModeCase{"UpdateFileSkipsExisting", {{"SoftCoverMode", "CoverSkipExistFile"}, {"SoftUpdateMode", "UpdateFile"}},
                 "", 0, kOnlyMissingNew}),
    [](const ::testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.name); });

// The encrypted fixtures, password "secret": an AES payload under a plain
// header, and one whose header is encrypted as well.
struct PasswordCase {
  const char *name;
  const char *archive;
  std::vector<std::string> args;
  const char *input;
  bool prompted;
  int exitCode;
  bool knownItems;  // the two 33-byte files of encrypted_1.7z
};

class Password : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(Password, ComesFromStandardInputOrTheSwitch) {
  const PasswordCase &c = GetParam();
  SfxHarness sfx;
  sfx.Append(ReadFileBytes(FixturesDir() / "archives" / c.archive));
  const RunResult r = sfx.Run(c.args, c.input);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
  EXPECT_EQ(Count(r.out, "\nEnter password (will not be echoed):\n"), c.prompted ? 1u : 0u) << r.out;
  if (c.exitCode == 0) {
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(sfx.Extracted().empty());
  }
  if (c.knownItems) {
    EXPECT_EQ(ReadFileBytes(sfx.dir() / "test1.txt").size(), 33u);
    EXPECT_EQ(ReadFileBytes(sfx.dir() / "test" / "test2.txt").size(), 33u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, Password,
    ::testing::Values(PasswordCase{"Typed", "encrypted_1.7z", {}, "secret\n", true, 0, true},
                      PasswordCase{"TypedForEncryptedHeaders", "encrypted_3.7z", {}, "secret\n", true, 0, false},
                      PasswordCase{"Switch", "encrypted_1.7z", {"-psecret"}, "", false, 0, true},
                      PasswordCase{"SwitchForEncryptedHeaders", "encrypted_3.7z", {"-psecret"}, "", false, 0, false},
                      // No input at all: the password question ends the run as a break.
                      PasswordCase{"EndOfInput", "encrypted_1.7z", {}, "", true, 255, false}),
    [](const ::testing::TestParamInfo<PasswordCase> &info) { return std::string(info.param.name); });

TEST(Password, AWrongOneReportsEveryEncryptedItemAsSuch) {
  SfxHarness sfx;
  sfx.Append(ReadFileBytes(FixturesDir() / "archives" / "encrypted_1.7z"));
  const RunResult r = sfx.Run({"-pwrong"});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  // A wrong key decodes to garbage: the LZMA stream behind AES fails, or its CRC does.
  EXPECT_EQ(Count(r.err, "in encrypted file. Wrong password? : "), 2u) << r.err;
  EXPECT_NE(Visible(r.out).find("Sub items Errors: 2\n"), std::string::npos);
}

// 2^24 key rounds is the most an archive may ask for: slow, but it must
// extract; one more is refused as unsupported before any key is derived.
TEST(Password, TheLargestKeyCostExtractsAndAnyLargerIsUnsupported) {
  for (const unsigned costPower : {24u, 25u}) {
    SCOPED_TRACE(costPower);
    SevenZipWriter w;
    w.AddFolder(EncryptFolder(MakeFolder(Method::kCopy, {"guarded content\n"}), "12345678", costPower));
    w.AddStreamItem(U("guarded.txt"));
    SfxHarness sfx;
    sfx.Append(w.Build());
    const RunResult r = sfx.Run({"-p12345678"});
    if (costPower == 24) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(sfx.Extracted(), (Tree{{"guarded.txt", "guarded content\n"}}));
    } else {
      EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
      EXPECT_EQ(r.err, "ERROR: Unsupported Method : guarded.txt\n");
      EXPECT_TRUE(sfx.Extracted().empty());
    }
  }
}

} // namespace
