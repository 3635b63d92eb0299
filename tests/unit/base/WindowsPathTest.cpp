/*
 * Checks the path helpers, which work on the text of a path: trailing separators, the length of
 * the root, full paths and kinds of root. The current folder is passed in as a string, so the
 * results do not depend on where the tests run.
 */
#include "base/WindowsPath.h"

#include <gtest/gtest.h>

using namespace selvane;

TEST(WindowsPath, EnsureTrailingSeparator) {
  struct Case { UString in, out; } cases[] = {
      {u"", u""}, {u"C:\\a", u"C:\\a\\"}, {u"C:\\a/", u"C:\\a/"}, {u"C:\\a\\", u"C:\\a\\"}};
  // c is a copy because the function changes its argument in place. An empty path stays empty, as
  // a lone separator would turn it into a root.
  for (auto c : cases) {
    EnsureTrailingSeparator(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

TEST(WindowsPath, RootPrefixRecognisesEveryRootForm) {
  struct Case { UString path; size_t prefix; } cases[] = {
      {u"C:\\x", 3},          {u"c:/x", 3},       {u"C:", 2},
      {u"C:x", 0},            {u"\\a", 1},        {u"/a", 1},
      {u"a\\b", 0},           {u"", 0},           {u"\\\\server\\share\\x", 15},
      {u"\\\\server\\share", 14}, {u"\\\\server", 0}, {u"\\\\?\\C:\\x", 7},
      {u"\\\\?\\unc\\srv\\sh\\x", 15}, {u"\\\\.\\C:", 4}, {u"\\\\.\\PhysicalDrive0", 4},
  };
  for (const auto &c : cases) EXPECT_EQ(RootPrefixSize(c.path), c.prefix) << Utf16ToUtf8(c.path);
}

TEST(WindowsPath, MakeFullPathResolvesDotsAndJoinsTheCurrentFolder) {
  struct Case { UString path, cwd; bool ok; UString out; } cases[] = {
      {u"C:\\a\\.\\b\\..\\c", u"C:\\x\\", true, u"C:\\a\\c"},
      {u"a\\b", u"C:\\x\\", true, u"C:\\x\\a\\b"},
      {u"\\a", u"C:\\x\\", true, u"\\a"},
      {u"..", u"C:\\", false, u".."},
      {u"..\\y", u"C:\\x\\", true, u"C:\\y"},
      {u"C:\\a\\..\\..\\b", u"C:\\x\\", true, u"C:\\a\\..\\..\\b"},  // unresolvable after a root: kept
      {u"\\\\server", u"D:\\w\\", true, u"D:\\\\server"},  // one separator dropped, the other kept
      {u"a", u"\\\\srv\\sh\\dir\\", true, u"\\\\srv\\sh\\dir\\a"},
      {u"a", u"relative\\", false, u"a"},
      {u"x\\.\\", u"C:\\", true, u"C:\\x\\"},
  };
  for (const auto &c : cases) {
    UString result;
    // The result is checked on failure too: it then holds the path as it was given.
    EXPECT_EQ(MakeFullPathFrom(c.path, c.cwd, result), c.ok) << Utf16ToUtf8(c.path);
    EXPECT_EQ(result, c.out) << Utf16ToUtf8(c.path);
  }
}

TEST(WindowsPath, RootKinds) {
  EXPECT_TRUE(IsDriveRoot(u"C:\\"));
  EXPECT_TRUE(IsDriveRoot(u"\\\\?\\C:\\"));
  EXPECT_FALSE(IsDriveRoot(u"C:\\a"));
  EXPECT_TRUE(IsNetworkShareRoot(u"\\\\srv\\share"));
  EXPECT_TRUE(IsNetworkShareRoot(u"\\\\srv\\share\\"));
  EXPECT_TRUE(IsNetworkShareRoot(u"\\\\?\\UNC\\srv\\share\\"));
  EXPECT_FALSE(IsNetworkShareRoot(u"\\\\srv\\share\\x"));
}
