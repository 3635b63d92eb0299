#include "base/Text.h"

#include <gtest/gtest.h>

using namespace selvane;

TEST(Text, Utf8RoundTripsThroughUtf16IncludingSurrogatePairs) {
  const std::string samples[] = {"", "plain", "t\xC3\xA4st.txt", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80 emoji"};
  for (const auto &s : samples) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s) << s;
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), (UString{0xD83D, 0xDE00}));
}

TEST(Text, MalformedUtf8BecomesReplacementCharacters) {
  struct Case { std::string in; UString out; } cases[] = {
      {"\xC3", {0xFFFD}},                 // truncated sequence
      {"\xC0\xAF", {0xFFFD}},             // overlong slash
      {"\xED\xA0\x80", {0xFFFD}},         // encoded surrogate
      {"a\xFF" "b", {u'a', 0xFFFD, u'b'}},
      {"\xE4\xB8" "x", {0xFFFD, u'x'}},   // cut short by a plain byte
  };
  for (const auto &c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
}

TEST(Text, LoneSurrogateIsWrittenAsReplacementCharacter) {
  EXPECT_EQ(Utf16ToUtf8(UString{0xD800, u'x'}), "\xEF\xBF\xBD" "x");
}
