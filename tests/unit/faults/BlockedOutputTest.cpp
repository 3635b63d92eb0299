// Output files that cannot be created, even by an administrator: the name is
// taken by a folder that cannot be removed, or a parent folder on the path is
// a regular file. The native self-extractor names the failure, counts it,
// skips the item (its line shows the skip mark), leaves what blocked it
// untouched, extracts the other items and ends with exit code 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "NativeSfx.h"
#include "SkippedItem.h"
#include "TestArchive.h"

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

TEST_P(BlockedOutput, ReportsTheItemSkipsItAndExtractsTheRest) {
  const BlockedCase &c = GetParam();
  SevenZipWriter w;
  w.AddFile(U("first.txt"), "first item", Method::kLzma);
  w.AddFile(U(c.blockedItem), "blocked item", Method::kLzma);
  w.AddFile(U("last.txt"), "last item", Method::kLzma);
  NativeSfx sfx(w.Build(), "blocked");
  c.block(sfx.dir());

  RunOptions options;
  options.standardInput = c.answers;
  ExpectSkippedWithError(sfx.Run({}, options), c.blockedItem);

  std::map<std::string, std::string> expected = c.blocker;
  expected["first.txt"] = "first item";
  expected["last.txt"] = "last item";
  EXPECT_EQ(sfx.Extracted(), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, BlockedOutput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BlockedCase> &info) { return info.param.name; });

} // namespace
