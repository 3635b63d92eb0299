// Small helpers of the installer actions: list splitting, random numbers,
// command-line quoting, the check that names stay inside their folder and
// the reading of after-extraction items.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "installer/actions/AfterRunItem.h"
#include "installer/actions/CommandLineQuoting.h"
#include "installer/actions/ContainedPath.h"
#include "installer/actions/RandomInRange.h"
#include "installer/actions/SplitText.h"

using namespace selvane;

// A separator at the end closes the last piece without opening another, so "a;" gives one piece
// and ";" gives one empty piece rather than two. Blanks around a piece stay part of it.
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
  // The separator is matched as a whole string. Taken as a set of characters, the two dashes would
  // leave an empty piece between a and b.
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
  // The range holds 90 values. With even draws, one given value stays unseen in 2000 tries with a
  // chance of about 2 in 10 billion, so the limit of 80 fails only for a generator that is badly
  // skewed or stuck.
  EXPECT_GT(seen.size(), 80u);
  EXPECT_EQ(RandomInRange(5, 5), 5);
  const int32_t swapped = RandomInRange(99, 10);
  EXPECT_TRUE(swapped >= 10 && swapped <= 99);
  // Here the number of possible values is 2^32, which wraps to zero in 32 bits.
  RandomInRange(INT32_MIN, INT32_MAX);  // the full span must not divide by zero
}

TEST(CommandLineQuoting, ArgumentsSurviveTheRuntimeSplitting) {
  EXPECT_EQ(QuoteArgument(u"C:\\My Files\\setup.exe"), u"\"C:\\My Files\\setup.exe\"");
  // A backslash before the closing quote has to be doubled, or the runtime would read the pair as
  // a literal quote and run on into the next argument.
  EXPECT_EQ(QuoteArgument(u"C:\\dir\\"), u"\"C:\\dir\\\\\"");
  // The input holds one backslash and one quote. The backslash is doubled and the quote gets its
  // own, which makes three backslashes before the quote.
  EXPECT_EQ(QuoteArgument(u"a\\\"b"), u"\"a\\\\\\\"b\"");
  // Without the pair of quotes an empty argument would vanish and the later ones would move up by
  // one.
  EXPECT_EQ(QuoteArgument(u""), u"\"\"");
  EXPECT_EQ(QuoteProgram(u"C:\\Program Files\\a.exe"), u"\"C:\\Program Files\\a.exe\"");
}

TEST(ContainedPath, RejectsRootsDrivesAndParentSteps) {
  for (const char16_t *ok : {u"a.txt", u"bin\\old.exe", u"bin/x", u"..a", u"a..b\\c"})
    EXPECT_TRUE(StaysInsideFolder(ok)) << Utf16ToUtf8(ok);
  // The check works on the text alone: "a/.." is refused although it only leads back to the
  // folder. "C:x" depends on the current folder of that drive, and a colon further in, as in
  // "file.txt:stream", is refused as well.
  for (const char16_t *bad : {u"", u"..\\x", u"a\\..\\..\\x", u"a/..", u"\\x", u"/x", u"C:\\x", u"C:x",
                              u"\\\\server\\share\\x", u"a\\...\\b", u"a\\.. \\b", u"file.txt:stream"})
    EXPECT_FALSE(StaysInsideFolder(bad)) << Utf16ToUtf8(bad);
}

TEST(AfterRunItem, OnlyDriveRootedAndNetworkPathsAreFullPaths) {
  for (const char16_t *full : {u"C:\\x.exe", u"z:/x.exe", u"\\\\server\\share\\x.exe", u"//server/share/x"})
    EXPECT_TRUE(IsFullProgramPath(full)) << Utf16ToUtf8(full);
  // "C:x.exe" and "\x.exe" still depend on a current folder or drive, "1:" has no drive letter,
  // and two bare backslashes name no server.
  for (const char16_t *relative : {u"bin\\tool.exe", u"C:x.exe", u"\\x.exe", u"\\\\", u"1:\\x", u"", u"C:"})
    EXPECT_FALSE(IsFullProgramPath(relative)) << Utf16ToUtf8(relative);
  EXPECT_EQ(ResolveAfterRunItem(u"\"C:\\a b\\x.exe\" -q", u"T\\"), u"\"C:\\a b\\x.exe\" -q");
  // The folder is put in front as plain text, so it must bring its own trailing backslash.
  EXPECT_EQ(ResolveAfterRunItem(u"bin\\x.exe -q", u"T\\"), u"T\\bin\\x.exe -q");
}

TEST(AfterRunItem, TheShortestPrefixNamingAFileIsTheProgram) {
  const std::set<UString> files = {u"T\\a", u"T\\a b.exe", u"T\\a b c.exe", u"T\\tool.exe", u"T\\x y\\z.cmd",
                                   u"C:\\P F\\y.exe"};
  // The set plays the file system, so the search can be tested without touching a disk.
  const auto isFile = [&](const UString &path) { return files.count(path) != 0; };
  struct Case {
    const char16_t *item;
    const char16_t *program;  // null: no program
    const char16_t *arguments;
  } cases[] = {
      {u"a b.exe c", u"T\\a", u"b.exe c"},           // as the system reads it
      {u"a b c.exe /x", u"T\\a", u"b c.exe /x"},
      {u"\"a b.exe\" c", u"T\\a b.exe", u"c"},
      {u"\"a b.exe\"   c d", u"T\\a b.exe", u"c d"},
      {u"tool /q  /r", u"T\\tool.exe", u"/q  /r"},  // ".exe" added, arguments unchanged
      {u"C:\\P F\\y -q", u"C:\\P F\\y.exe", u"-q"},
      {u"x y\\z.cmd /x", u"T\\x y\\z.cmd", u"/x"},
      {u"x y\\z /x", nullptr, nullptr},              // only ".exe" is added
      {u"missing.exe", nullptr, nullptr},
      {u"\"missing.exe\" a", nullptr, nullptr},
      {u"", nullptr, nullptr},
  };
  // Unquoted items are cut at one blank after another. For "x y\z.cmd /x" neither T\x nor T\x.exe
  // is in the set, so the prefix grows to "x y\z.cmd", which is. Quotes fix the program name
  // instead, which is why "a b.exe" in quotes is found although T\a exists too.
  for (const Case &c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.item));
    const std::optional<ProgramCall> call = FindAfterRunProgram(c.item, u"T\\", isFile);
    EXPECT_EQ(call.has_value(), c.program != nullptr);
    // The check above does not stop the test, so a wrong result must leave here before either side
    // is dereferenced.
    if (!call || !c.program) continue;
    EXPECT_EQ(Utf16ToUtf8(call->program), Utf16ToUtf8(c.program));
    EXPECT_EQ(Utf16ToUtf8(call->arguments), Utf16ToUtf8(c.arguments));
  }
}
