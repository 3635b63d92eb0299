// Output files that cannot be created, even by an administrator: the name is
// taken by a folder that cannot be removed, or a parent folder on the path is
// a regular file. The native self-extractor skips such an item quietly (its
// line shows the skip mark, no error is printed or counted), leaves what
// blocked it untouched, extracts the other items and succeeds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ConsoleScreen.h"
#include "NativeSfx.h"
#include "SevenZipWriter.h"
#include "console/ConsoleTexts.h"

using namespace selvane;
using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

struct BlockedCase {
  const char *name;
  const char *blockedItem;             // archive path of the item that cannot be written
  std::function<void(const fs::path &)> block;  // prepares the program's folder
  std::map<std::string, std::string> blocker;  // what blocks it, as it must stay
  const char *answers;                 // to the overwrite question
};

void PrintTo(const BlockedCase &c, std::ostream *os) { *os << c.name; }

void FolderWithAFile(const fs::path &dir) {
  fs::create_directory(dir / "b.txt");
  WriteFileBytes(dir / "b.txt" / "inner", "inner");
}

const BlockedCase kCases[] = {
    {"ParentFolderIsAFile", "a/b.txt", [](const fs::path &dir) { WriteFileBytes(dir / "a", "keep"); },
     {{"a", "keep"}}, ""},
    // Yes: the folder in the way is to be deleted first, which fails while it holds a file.
    {"NonEmptyFolderOfTheNameAnsweredYes", "b.txt", FolderWithAFile, {{"b.txt", "<dir>"}, {"b.txt/inner", "inner"}},
     "y\n"},
    // All: the file is to be overwritten in place, which a folder refuses.
    {"NonEmptyFolderOfTheNameAnsweredAll", "b.txt", FolderWithAFile, {{"b.txt", "<dir>"}, {"b.txt/inner", "inner"}},
     "a\n"},
};

class BlockedOutput : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(BlockedOutput, SkipsTheItemQuietlyAndExtractsTheRest) {
  const BlockedCase &c = GetParam();
  SevenZipWriter w;
  w.AddFile(U("first.txt"), "first item", Method::kLzma);
  w.AddFile(U(c.blockedItem), "blocked item", Method::kLzma);
  w.AddFile(U("last.txt"), "last item", Method::kLzma);
  NativeSfx sfx(w.Build(), "blocked");
  c.block(sfx.dir());

  RunOptions options;
  options.standardInput = c.answers;
  const RunResult r = sfx.Run({}, options);
  ASSERT_FALSE(r.timedOut);
  const std::string out = Visible(r.out);
  EXPECT_EQ(r.exitCode, 0) << out << r.err;
  EXPECT_EQ(r.err, "");
  std::string shown = c.blockedItem;
  std::replace(shown.begin(), shown.end(), '/', '\\');
  EXPECT_NE(out.find(std::string(text::kExtracting) + ". " + shown + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find(text::kAllExtracted), std::string::npos) << out;

  std::map<std::string, std::string> expected = c.blocker;
  expected["first.txt"] = "first item";
  expected["last.txt"] = "last item";
  EXPECT_EQ(sfx.Extracted(), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, BlockedOutput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BlockedCase> &info) { return info.param.name; });

} // namespace
