/*
 * Checks how a raw command line becomes switches, plain words and a command. The tokenizer gets
 * whole lines, while the switch parser gets ready word lists, so a failure in one does not hide
 * behind the other. The parser is run first on the driver's own switch table and then on a small
 * table made here for the postfix kinds that need a closer look. Rows that expect an error get a
 * fresh parser, so no state passes from one row to the next.
 */
#include "driver/CommandLineParser.h"

#include <gtest/gtest.h>

using namespace selvane;

namespace {
std::vector<UString> W(std::initializer_list<const char16_t *> words) {
  std::vector<UString> out;
  for (auto w : words) out.emplace_back(w);
  return out;
}
} // namespace

// A quote only turns the splitting at blanks off or on and is itself dropped: `a"b c"d` gives the
// one word `ab cd`. A pair of quotes with nothing inside still makes a word, an empty one.
TEST(CommandLine, TokenizerQuotesSeparatorsAndEmptyWords) {
  struct Case { UString line; std::vector<UString> words; } cases[] = {
      {u"", {}},
      {u"  \t a  b\t\tc \n", W({u"a", u"b", u"c"})},
      {u"-o\"C:\\My Folder\" x", W({u"-oC:\\My Folder", u"x"})},
      {u"a\"b c\"d", W({u"ab cd"})},
      {u"x \"\" y", W({u"x", u"", u"y"})},
      {u"C:\\dir\\ \\\\srv", W({u"C:\\dir\\", u"\\\\srv"})},  // backslashes copied, no escapes
      {u"\"unterminated quote", W({u"unterminated quote"})},
  };
  for (const auto &c : cases) EXPECT_EQ(TokenizeCommandLine(c.line), c.words) << Utf16ToUtf8(c.line);
}

// The word reported is the offending one as typed, not the first on the line: in `-? -q` the known
// `-?` passes and `-q` is named.
TEST(CommandLine, SwitchErrorsNameTheMessageAndTheWord) {
  struct Case { std::vector<UString> words; const char *message; UString word; } cases[] = {
      {W({u"-y", u"-y"}), "Multiple instances for switch:", u"-y"},
      {W({u"-yes"}), "Too long switch:", u"-yes"},
      {W({u"-o"}), "Too short switch:", u"-o"},
      {W({u"-p"}), "Too short switch:", u"-p"},
      {W({u"-x"}), "Unknown switch:", u"-x"},
      {W({u"-"}), "Unknown switch:", u"-"},
      {W({u"-pa", u"-p"}), "Multiple instances for switch:", u"-p"},  // repetition wins over shortness
      {W({u"-?", u"-q"}), "Unknown switch:", u"-q"},
  };
  for (const auto &c : cases) {
    CmdLineSwitchParser parser;
    EXPECT_FALSE(parser.ParseSwitches(kSfxSwitches, kSwitchRowCount, c.words));
    EXPECT_STREQ(parser.ErrorMessage(), c.message);
    EXPECT_EQ(parser.ErrorWord(), c.word);
  }
}

TEST(CommandLine, AcceptedSwitchesAndPlainWords) {
  CmdLineSwitchParser parser;
  // Keys match in either case, but the text after a key keeps its own, as in `Se-Cret`. After `--`
  // even `-y` is a plain word.
  ASSERT_TRUE(parser.ParseSwitches(kSfxSwitches, kSwitchRowCount,
                                   W({u"x", u"-Y", u"-BD", u"-pSe-Cret", u"-oC:\\Out", u"f1", u"--", u"-y", u"/?"})));
  EXPECT_TRUE(parser[kSwitchYes].present);
  EXPECT_TRUE(parser[kSwitchDisableProgress].present);
  EXPECT_EQ(parser[kSwitchPassword].values, W({u"Se-Cret"}));
  EXPECT_EQ(parser[kSwitchOutput].values, W({u"C:\\Out"}));
  EXPECT_EQ(parser.NonSwitchWords(), W({u"x", u"f1", u"-y", u"/?"}));
  // Two plain words, x and f1, came before `--`, so the plain words from index 2 on are those that
  // followed it.
  EXPECT_EQ(parser.StopIndex(), 2);
}

// `-cc` would also be valid as C with the postfix c, so only the key rule decides it.
TEST(CommandLine, GenericKindsMinusSignAndOneChar) {
  const SwitchDef table[] = {
      {"S", SwitchPostfixKind::MinusSign, true, 0, nullptr},
      {"C", SwitchPostfixKind::OneChar, true, 0, "abc"},
      {"CC", SwitchPostfixKind::None, true, 0, nullptr},  // longest key wins over "C"
  };
  struct Case { UString word; const char *error; } cases[] = {
      {u"-s", nullptr}, {u"-s-", nullptr}, {u"-s+", "Incorrect switch postfix:"}, {u"-s--", "Too long switch:"},
      {u"-cb", nullptr}, {u"-cz", "Incorrect switch postfix:"}, {u"-cc", nullptr}, {u"-ccx", "Too long switch:"},
  };
  for (const auto &c : cases) {
    CmdLineSwitchParser parser;
    const bool ok = parser.ParseSwitches(table, 3, {c.word});
    EXPECT_EQ(ok, c.error == nullptr) << Utf16ToUtf8(c.word);
    if (c.error) {
      EXPECT_STREQ(parser.ErrorMessage(), c.error);
    }
  }
  CmdLineSwitchParser parser;
  ASSERT_TRUE(parser.ParseSwitches(table, 3, W({u"-cc", u"-cb", u"-s-"})));
  // The index of b in "abc".
  EXPECT_EQ(parser[1].postCharIndex, 1);
  EXPECT_TRUE(parser[0].withMinus);
  EXPECT_TRUE(parser[2].present);
}

// The whole word must match, in either case: `X` is Extract, but `xx` and `extract` are refused.
TEST(CommandLine, LookupCommand) {
  struct Case { UString word; bool ok; Command command; } cases[] = {
      {u"t", true, Command::Test}, {u"X", true, Command::Extract}, {u"T", true, Command::Test},
      {u"l", true, Command::List}, {u"xx", false, {}}, {u"extract", false, {}}, {u"/?", false, {}},
      {u"", false, {}}, {u"\u00e9", false, {}},
  };
  for (const auto &c : cases) {
    Command command{};
    EXPECT_EQ(LookupCommand(c.word, command), c.ok) << Utf16ToUtf8(c.word);
    if (c.ok) {
      EXPECT_EQ(command, c.command);
    }
  }
}
