// The file-name words after the command select items under Wine: a table of
// words and the tree each leaves on disk (selected items plus the folders
// made for them).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "TestArchive.h"
#include "SfxHarness.h"
#include "console/ConsoleTexts.h"

using namespace selvane;
using namespace selvane::test;

namespace {

// Files carry their own path as content; folders are folder items.
const char *const kFolders[] = {"docs", "docs/sub", "x", "x/docs", "y"};
const char *const kFiles[] = {"readme.txt", "docs/a.txt",     "docs/b.md", "docs/sub/c.txt", "x/docs/a.txt",
                              "y/docs",     "Makefile.TXT",   "abc",       "aXc",            "ac"};

std::string FilterArchive() {
  SevenZipWriter w;
  for (const char *folder : kFolders) w.AddDirectory(U(folder));
  for (const char *file : kFiles) w.AddFile(U(file), file);
  return w.Build();
}

struct FilterCase {
  const char *name;
  std::vector<std::string> words;
  std::set<std::string> tree;  // files and folders expected on disk
};

class FileNameWords : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FileNameWords, SelectTheItemsTheyMatch) {
  const FilterCase &c = GetParam();
  static const std::string archive = FilterArchive();
  SfxHarness sfx;
  sfx.Append(archive);
  std::vector<std::string> args{"x"};
  args.insert(args.end(), c.words.begin(), c.words.end());
  const RunResult r = sfx.Run(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::set<std::string> seen;
  for (const auto &[path, content] : sfx.Extracted()) {
    seen.insert(path);
    if (content != "<dir>") {
      EXPECT_EQ(content, path);
    }
  }
  EXPECT_EQ(seen, c.tree);
  if (c.tree.empty()) {
    EXPECT_NE(r.out.find("\nNo files to process\n"), std::string::npos);
  }
}

const std::set<std::string> kEverything = {"docs", "docs/sub", "x", "x/docs", "y", "readme.txt", "docs/a.txt",
                                           "docs/b.md", "docs/sub/c.txt", "x/docs/a.txt", "y/docs", "Makefile.TXT",
                                           "abc", "aXc", "ac"};
const std::set<std::string> kTxtAnywhere = {"readme.txt", "docs",   "docs/a.txt",  "docs/sub",    "docs/sub/c.txt",
                                            "x",          "x/docs", "x/docs/a.txt", "Makefile.TXT"};
const std::set<std::string> kDocsFolders = {"docs", "docs/a.txt", "docs/b.md", "docs/sub", "docs/sub/c.txt",
                                            "x",    "x/docs",     "x/docs/a.txt"};

std::set<std::string> Plus(std::set<std::string> set, std::initializer_list<const char *> more) {
  set.insert(more.begin(), more.end());
  return set;
}

INSTANTIATE_TEST_SUITE_P(
    Words, FileNameWords,
    ::testing::Values(
        FilterCase{"NoWordsSelectEverything", {}, kEverything},
        FilterCase{"StarSelectsEverything", {"*"}, kEverything},
        // Case-insensitive, at any depth; folders are made for the files but
        // folder items themselves are not selected.
        FilterCase{"ExtensionAnywhere", {"*.TXT"}, kTxtAnywhere},
        FilterCase{"ExactNameAnywhere", {"A.TXT"}, {"docs", "docs/a.txt", "x", "x/docs", "x/docs/a.txt"}},
        // A folder name selects the folder wherever it lies, everything in it,
        // and a file of that name.
        FilterCase{"FolderName", {"docs"}, Plus(kDocsFolders, {"y", "y/docs"})},
        // A trailing separator: folders only.
        FilterCase{"FolderNameWithSeparator", {"docs\\"}, kDocsFolders},
        // Folder parts anchor the word at the archive's root.
        FilterCase{"AnchoredPattern", {"docs\\*.txt"}, {"docs", "docs/a.txt", "docs/sub", "docs/sub/c.txt"}},
        FilterCase{"AnchoredWithSlash", {"docs/b.md"}, {"docs", "docs/b.md"}},
        // A drive prefix is cut off; the rest matches anywhere.
        FilterCase{"DrivePrefixIsCut", {"C:\\docs\\*.md"}, {"docs", "docs/b.md"}},
        FilterCase{"QuestionMarkIsOneCharacter", {"a?c"}, {"abc", "aXc"}},
        FilterCase{"SeveralWords", {"abc", "readme.txt"}, {"abc", "readme.txt"}},
        FilterCase{"NothingMatches", {"zzz"}, {}}),
    [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

} // namespace
