// The item filter built from command-line words: which item paths each kind
// of word selects.
#include <gtest/gtest.h>

#include "TestArchive.h"
#include "archive/PathParts.h"
#include "driver/ItemFilter.h"

using namespace selvane;
using selvane::test::U;

namespace {

// A rule must have matched and must be an including one; either flag alone is not enough.
bool Selected(const ItemFilter &filter, const char *path, bool isFile) {
  const FilterResult r = CheckItem(*filter.FirstRoot(), SplitPathParts(U(path)), isFile);
  return r.found && r.include;
}

// Finalise has to run before the root is read. The filter is returned by value, so a caller that
// takes FirstRoot from the temporary may use it only within the same full expression.
ItemFilter Filter(std::vector<const char *> words) {
  ItemFilter filter;
  for (const char *w : words) filter.AddWord(true, U(w), true, true);
  filter.Finalise();
  return filter;
}

// A bare word matches at any depth, and a matched folder brings all below it. A closing backslash
// limits the word to folders: `docs\` refuses the file docs but takes docs\f. With a folder in
// front, the word is tied to the top, so x\docs\a.txt fails, while docs\sub\a.txt passes because
// the wildcard part also matches deeper down.
TEST(ItemFilter, WordsSelectItems) {
  struct Case { const char *word, *path; bool isFile, selected; } cases[] = {
      {"*.TXT", "dir\\a.txt", true, true},    {"*.TXT", "dir", false, false},
      {"*.txt", "a.txt", true, true},         {"*.txt", "a.txt.bak", true, false},
      {"docs", "x\\docs", false, true},        {"docs", "x\\docs\\deep\\f", true, true},
      {"docs", "docs", true, true},            {"docs\\", "docs", false, true},
      {"docs\\", "docs\\f", true, true},       {"docs\\", "docs", true, false},
      {"docs\\*.txt", "docs\\a.txt", true, true}, {"docs\\*.txt", "x\\docs\\a.txt", true, false},
      {"docs\\*.txt", "docs\\sub\\a.txt", true, true},
      {"C:\\docs\\*.txt", "any\\where\\a.txt", true, true}, {"C:\\docs\\*.txt", "docs\\a.bin", true, false},
      {"a?c", "abc", true, true},              {"a?c", "aXc", true, true},
      {"a?c", "ac", true, false},              {"readme.txt", "deep\\README.TXT", true, true},
      {"..\\x", "x", true, true},              {"*", "anything\\at\\all", true, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Selected(Filter({c.word}), c.path, c.isFile), c.selected) << c.word << " ~ " << c.path;
}

// The answer is about the form of the filter, not its effect: `*` with a second word still selects
// all items, yet is not reported as allowing everything.
TEST(ItemFilter, OnlyTheDefaultWordAllowsEverything) {
  EXPECT_TRUE(AllowsEverything(*Filter({"*"}).FirstRoot()));
  EXPECT_FALSE(AllowsEverything(*Filter({"*.txt"}).FirstRoot()));
  EXPECT_FALSE(AllowsEverything(*Filter({"*", "a"}).FirstRoot()));
}

// AddWord takes the empty word without complaint; the error comes as a thrown text from Finalise.
TEST(ItemFilter, EmptyWordIsRefused) {
  ItemFilter filter;
  filter.AddWord(true, u"", true, true);
  EXPECT_THROW(filter.Finalise(), const char *);
}

TEST(ItemFilter, WildcardsMatchWithoutBlowingUp) {
  EXPECT_TRUE(WildcardMatch(u"*a*b*c", u"xxaxxbxxc"));
  EXPECT_FALSE(WildcardMatch(u"*a*b*c", u"xxaxxbxx"));
  EXPECT_TRUE(WildcardMatch(u"**", u""));
  // A pattern that takes exponential time with naive backtracking.
  const UString name(5000, u'a');
  EXPECT_FALSE(WildcardMatch(u"*a*a*a*a*a*a*a*a*a*a*b", name));
}

} // namespace
