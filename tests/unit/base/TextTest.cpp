/*
 * Checks the conversions between UTF-8 and UTF-16 and the hex formatter. Bad input does not make a
 * conversion fail but turns into U+FFFD, so only well-formed text survives a round trip unchanged.
 */
#include "base/Text.h"

#include <gtest/gtest.h>

using namespace selvane;

TEST(Text, Utf8RoundTripsThroughUtf16IncludingSurrogatePairs) {
  const std::string samples[] = {"", "plain", "t\xC3\xA4st.txt", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80 emoji"};
  for (const auto &s : samples) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s) << s;
  // 0x1F600 - 0x10000 = 0xF600; its upper ten bits 0x3D give D83D and its lower ten 0x200 give
  // DE00.
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), (UString{0xD83D, 0xDE00}));
}

TEST(Text, MalformedUtf8BecomesReplacementCharacters) {
  // A broken sequence gives one U+FFFD, however many bytes it has. Decoding goes on at the byte
  // that cut it short, so the x is kept.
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

TEST(Text, HexDigitsAreUpperCaseAndPaddedToTheMinimum) {
  struct Case { uint32_t value; unsigned minDigits; std::string out; } cases[] = {
      {0, 1, "0"},
      {0x2F, 2, "2F"},
      {0x7, 2, "07"},
      {0xABC, 1, "ABC"},           // never cut to the minimum
      {0x80070070, 8, "80070070"},
      {0x5, 8, "00000005"},
      {0xFFFFFFFF, 1, "FFFFFFFF"},
  };
  for (const auto &c : cases) EXPECT_EQ(HexDigits(c.value, c.minDigits), c.out) << c.value;
}
