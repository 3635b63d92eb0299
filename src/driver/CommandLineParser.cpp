/*
 * Cuts a command line into words and sorts them into switches and plain words by a table of
 * definitions. ParseSwitches clears the results of the last run, then gives words that start with
 * "-" to ParseSwitch, which fills the state with the same index as the matching table row. The
 * first error ends the parse and is kept together with its word. LookupCommand separately maps a
 * one-letter word to a command.
 */
#include "driver/CommandLineParser.h"

#include <cstring>

#include "console/StdOutStream.h"

namespace selvane {

// The rows must keep the order of SwitchRow, because callers read states by row index: "P" is row
// 4, kSwitchPassword. The 1 makes a bare -p or -o an error.
const SwitchDef kSfxSwitches[kSwitchRowCount] = {
    {"?", SwitchPostfixKind::None, false, 0, nullptr},
    {"H", SwitchPostfixKind::None, false, 0, nullptr},
    {"BD", SwitchPostfixKind::None, false, 0, nullptr},
    {"Y", SwitchPostfixKind::None, false, 0, nullptr},
    {"P", SwitchPostfixKind::Text, false, 1, nullptr},
    {"O", SwitchPostfixKind::Text, false, 1, nullptr},
};

static bool IsWordSeparator(char16_t c) { return c == u' ' || c == u'\t'; }

std::vector<UString> TokenizeCommandLine(const UString &commandLine) {
  size_t begin = 0, end = commandLine.size();
  auto trimmed = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; };
  while (begin < end && trimmed(commandLine[begin])) ++begin;
  while (end > begin && trimmed(commandLine[end - 1])) --end;

  std::vector<UString> words;
  size_t pos = begin;
  while (pos < end) {
    UString word;
    bool quoted = false;
    size_t scanned = 0;
    for (; pos < end; ++pos) {
      const char16_t c = commandLine[pos];
      if (c == u'"') {
        quoted = !quoted;
      } else if (IsWordSeparator(c) && !quoted) {
        break;
      } else {
        word.push_back(c);
      }
      // Quotes are counted too, so "" yields an empty word, while two separators in a row yield
      // none. The text a "b c"d gives the words a and b cd.
      ++scanned;
    }
    if (scanned) words.push_back(word);
    if (pos < end) ++pos;  // the single separator that ended the word
  }
  return words;
}

static char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

static bool KeyMatches(const char *key, const UString &word) {
  const size_t len = std::strlen(key);
  // The word still has its leading "-", hence the 1. Only a prefix is compared; whatever follows
  // the key is left for ParseSwitch to judge.
  if (word.size() < 1 + len) return false;
  for (size_t i = 0; i < len; ++i)
    if (UpperAscii(word[1 + i]) != UpperAscii(static_cast<unsigned char>(key[i]))) return false;
  return true;
}

const char *CmdLineSwitchParser::ParseSwitch(const SwitchDef *table, size_t rowCount, const UString &word) {
  size_t best = rowCount, bestLen = 0;
  for (size_t i = 0; i < rowCount; ++i) {
    const size_t len = std::strlen(table[i].key);
    // The longest matching key wins whatever the row order: with rows B and BD, -bd would pick BD.
    // The test of best lets even an empty key match.
    if (KeyMatches(table[i].key, word) && (best == rowCount || len > bestLen)) {
      best = i;
      bestLen = len;
    }
  }
  if (best == rowCount) return "Unknown switch:";
  const SwitchDef &def = table[best];
  SwitchState &state = switches_[best];
  if (!def.repeatable && state.present) return "Multiple instances for switch:";
  state.present = true;

  const UString postfix = word.substr(1 + bestLen);
  if (postfix.size() < def.minPostfixLength) return "Too short switch:";
  state.withMinus = false;
  state.postCharIndex = -1;
  switch (def.kind) {
    case SwitchPostfixKind::Text:
      state.values.push_back(postfix);
      return nullptr;
    case SwitchPostfixKind::MinusSign:
      if (postfix.size() == 1) {
        if (postfix[0] != u'-') return "Incorrect switch postfix:";
        state.withMinus = true;
        return nullptr;
      }
      break;
    case SwitchPostfixKind::OneChar:
      if (postfix.size() == 1) {
        const char16_t c = postfix[0];
        // Zero is kept out because strchr would find the terminator of the list and report it as
        // an allowed character.
        const char *found = (c <= 127 && c != 0 && def.allowedPostfixChars)
                                ? std::strchr(def.allowedPostfixChars, static_cast<char>(c))
                                : nullptr;
        if (!found) return "Incorrect switch postfix:";
        state.postCharIndex = static_cast<int>(found - def.allowedPostfixChars);
        return nullptr;
      }
      break;
    case SwitchPostfixKind::None:
      break;
  }
  // Kinds other than Text accept an empty postfix here, leaving withMinus false and postCharIndex
  // -1. With the table above, -yes matches Y, keeps "es" and ends as too long.
  return postfix.empty() ? nullptr : "Too long switch:";
}

bool CmdLineSwitchParser::ParseSwitches(const SwitchDef *table, size_t rowCount, const std::vector<UString> &words) {
  switches_.assign(rowCount, SwitchState());
  nonSwitchWords_.clear();
  stopIndex_ = -1;
  errorMessage_ = "";
  errorWord_.clear();
  for (const UString &word : words) {
    if (stopIndex_ < 0) {
      if (word == u"--") {
        // Holds how many plain words came before "--". From here on each word is plain, even one
        // starting with "-" or a second "--".
        stopIndex_ = static_cast<int>(nonSwitchWords_.size());
        continue;
      }
      if (!word.empty() && word[0] == u'-') {
        if (const char *error = ParseSwitch(table, rowCount, word)) {
          errorMessage_ = error;
          errorWord_ = word;
          return false;
        }
        continue;
      }
    }
    nonSwitchWords_.push_back(word);
  }
  return true;
}

bool LookupCommand(const UString &word, Command &command) {
  if (word.size() != 1) return false;
  const char16_t c = word[0] >= u'A' && word[0] <= u'Z' ? static_cast<char16_t>(word[0] + 32) : word[0];
  if (c >= 128) return false;
  const char *commands = "txl";
  // The position found is the enum value: "X" is lowered to "x", found at 1, and becomes Extract.
  const char *found = c ? std::strchr(commands, static_cast<char>(c)) : nullptr;
  if (!found) return false;
  command = static_cast<Command>(found - commands);
  return true;
}

void PrintUsage() {
  *g_StdStream << "\nUsage: Selvane [<command>] [<switches>...] [<file_name>...]\n"
                  "\n"
                  "<Commands>\n"
                  "  t: Test integrity of archive\n"
                  "  x: eXtract files with full pathname (default)\n"
                  "<Switches>\n"
                  "  -o{Directory}: set Output directory\n"
                  "  -p{Password}: set Password\n"
                  "  -y: assume Yes on all queries\n";
}

} // namespace selvane
