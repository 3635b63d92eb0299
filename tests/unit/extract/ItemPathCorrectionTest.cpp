// Item paths from an archive are corrected so that every one stays below the
// output folder and names an ordinary file there.
#include <gtest/gtest.h>

#include "TestArchive.h"
#include "archive/PathParts.h"
#include "extract/ItemPathCorrection.h"

using namespace selvane;
using selvane::test::U;

namespace {

UString Corrected(const char *path, bool isFolder = false) {
  UString joined;
  for (const UString &part : CorrectItemPathParts(SplitPathParts(U(path)), isFolder)) {
    if (!joined.empty()) joined += u"\\";
    joined += part;
  }
  return joined;
}

TEST(ItemPathCorrection, HostilePathsStayBelowTheOutputFolder) {
  struct Case { const char *in; const char *out; } cases[] = {
      {"a/../b.txt", "a\\b.txt"},
      {"..\\..\\x", "x"},
      {"../../../etc/passwd", "etc\\passwd"},
      {"C:\\Windows\\x.dll", "C_\\Windows\\x.dll"},
      {"C:x", "C_x"},
      {"\\\\server\\share\\x", "server\\share\\x"},
      {"\\\\?\\C:\\x", "_\\C_\\x"},
      {"\\\\.\\PhysicalDrive0", "PhysicalDrive0"},
      {"/abs/path", "abs\\path"},
      {"file.txt:stream", "file.txt_stream"},
      {"a\\.\\b", "a\\b"},
      {"dir.\\x", "dir_\\x"},
      {"file. ", "file__"},
      {"...", "___"},
      {"x:y", "x_y"},
      {"a<b>c|d?e*f\"g", "a_b_c_d_e_f_g"},
      {"tab\there\x01", "tab_here_"},
      {"aux.txt", "_aux.txt"},
      {"dir/con", "dir\\_con"},
      {"nul", "_nul"},
      {"COM1", "_COM1"},
      {"lpt3 .log", "_lpt3 .log"},
      {"CONOUT$", "_CONOUT$"},
      {"com\xC2\xB9", "_com\xC2\xB9"},
      {"console", "console"},
      {"COM", "COM"},
      {"COMX", "COMX"},
      {"", "_"},
      {"..", "_"},
      {"dir/", "dir\\_"},
  };
  for (const auto &c : cases) EXPECT_EQ(Corrected(c.in), U(c.out)) << c.in;
}

TEST(ItemPathCorrection, FoldersLoseEmptyPartsAndMayEndUpEmpty) {
  EXPECT_EQ(Corrected("..", true), u"");
  EXPECT_EQ(Corrected("a/../", true), u"a");
  EXPECT_EQ(Corrected("PRN.", true), u"PRN_");  // no longer a device name once the dot is gone
  EXPECT_EQ(Corrected("PRN .txt", true), u"_PRN .txt");
}

TEST(ItemPathCorrection, NoCorrectedPartCanNameAParentOrARoot) {
  // Every byte pattern of a short part: the result never is "." or "..",
  // never holds a separator or colon, and never ends in a dot or space.
  const char16_t alphabet[] = u"./\\: a";
  for (char16_t a : alphabet)
    for (char16_t b : alphabet)
      for (char16_t c : alphabet) {
        const UString part{a, b, c};
        const UString fixed = CorrectPathPart(part);
        EXPECT_NE(fixed, u".");
        EXPECT_NE(fixed, u"..");
        EXPECT_EQ(fixed.find_first_of(u"/\\:"), UString::npos);
        if (!fixed.empty()) {
          EXPECT_TRUE(fixed.back() != u'.' && fixed.back() != u' ');
        }
      }
}

} // namespace
