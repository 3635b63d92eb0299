// Small helpers of the installer actions: list splitting, random numbers,
// command-line quoting and the check that names stay inside their folder.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "installer/actions/CommandLineQuoting.h"
#include "installer/actions/ContainedPath.h"
#include "installer/actions/RandomInRange.h"
#include "installer/actions/SplitText.h"

using namespace selvane;

TEST(SplitText, KeepsInnerAndLeadingEmptyPiecesButNoTrailingOne) {
  struct Case {
    const char16_t *text;
    std::vector<UString> pieces;
  } cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a;;b", {u"a", u"", u"b"}},
      {u";a", {u"", u"a"}},
      {u"a;", {u"a"}},
      {u";", {u""}},
      {u" a ; b ", {u" a ", u" b "}},
  };
  for (const Case &c : cases) EXPECT_EQ(SplitText(c.text, u";"), c.pieces) << Utf16ToUtf8(c.text);
  EXPECT_EQ(SplitText(u"a--b--", u"--"), (std::vector<UString>{u"a", u"b"}));
}

TEST(RandomInRange, StaysInTheInclusiveRangeAndVaries) {
  std::set<int32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const int32_t v = RandomInRange(10, 99);
    ASSERT_GE(v, 10);
    ASSERT_LE(v, 99);
    seen.insert(v);
  }
  EXPECT_GT(seen.size(), 80u);
  EXPECT_EQ(RandomInRange(5, 5), 5);
  const int32_t swapped = RandomInRange(99, 10);
  EXPECT_TRUE(swapped >= 10 && swapped <= 99);
  RandomInRange(INT32_MIN, INT32_MAX);  // the full span must not divide by zero
}

TEST(CommandLineQuoting, ArgumentsSurviveTheRuntimeSplitting) {
  EXPECT_EQ(QuoteArgument(u"C:\\My Files\\setup.exe"), u"\"C:\\My Files\\setup.exe\"");
  EXPECT_EQ(QuoteArgument(u"C:\\dir\\"), u"\"C:\\dir\\\\\"");
  EXPECT_EQ(QuoteArgument(u"a\\\"b"), u"\"a\\\\\\\"b\"");
  EXPECT_EQ(QuoteArgument(u""), u"\"\"");
  EXPECT_EQ(QuoteProgram(u"C:\\Program Files\\a.exe"), u"\"C:\\Program Files\\a.exe\"");
}

TEST(ContainedPath, RejectsRootsDrivesAndParentSteps) {
  for (const char16_t *ok : {u"a.txt", u"bin\\old.exe", u"bin/x", u"..a", u"a..b\\c"})
    EXPECT_TRUE(StaysInsideFolder(ok)) << Utf16ToUtf8(ok);
  for (const char16_t *bad : {u"", u"..\\x", u"a\\..\\..\\x", u"a/..", u"\\x", u"/x", u"C:\\x", u"C:x",
                              u"\\\\server\\share\\x", u"a\\...\\b", u"a\\.. \\b", u"file.txt:stream"})
    EXPECT_FALSE(StaysInsideFolder(bad)) << Utf16ToUtf8(bad);
}
