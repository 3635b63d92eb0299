// Cutting the command line into words and sorting the words into switches and
// plain words, driven by a table of switch definitions.
#pragma once
#include <cstdint>
#include <vector>

#include "base/Text.h"

namespace selvane {

enum class SwitchPostfixKind : uint8_t { None = 0, MinusSign = 1, Text = 2, OneChar = 3 };

struct SwitchDef {
  const char *key;
  SwitchPostfixKind kind;
  bool repeatable;
  uint8_t minPostfixLength;
  const char *allowedPostfixChars;
};

struct SwitchState {
  bool present = false;
  bool withMinus = false;
  int postCharIndex = -1;
  std::vector<UString> values;
};

// Words of a command line: quotes toggle quoting and are dropped, a space or
// tab outside quotes ends a word; there is no escape character.
std::vector<UString> TokenizeCommandLine(const UString &commandLine);

class CmdLineSwitchParser {
public:
  // Returns true when every word was accepted; otherwise ErrorMessage() and
  // ErrorWord() say what failed.
  bool ParseSwitches(const SwitchDef *table, size_t rowCount, const std::vector<UString> &words);

  const SwitchState &operator[](size_t row) const { return switches_[row]; }
  const std::vector<UString> &NonSwitchWords() const { return nonSwitchWords_; }
  int StopIndex() const { return stopIndex_; }
  const char *ErrorMessage() const { return errorMessage_; }
  const UString &ErrorWord() const { return errorWord_; }

private:
  const char *ParseSwitch(const SwitchDef *table, size_t rowCount, const UString &word);

  std::vector<SwitchState> switches_;
  std::vector<UString> nonSwitchWords_;
  int stopIndex_ = -1;
  const char *errorMessage_ = "";
  UString errorWord_;
};

// Commands of the self-extractor, by index into "txl".
enum class Command { Test = 0, Extract = 1, List = 2 };
bool LookupCommand(const UString &word, Command &command);

// The self-extractor's switch table rows.
enum SwitchRow : size_t { kSwitchHelp1 = 0, kSwitchHelp2, kSwitchDisableProgress, kSwitchYes, kSwitchPassword,
                          kSwitchOutput, kSwitchRowCount };
extern const SwitchDef kSfxSwitches[kSwitchRowCount];

void PrintUsage();

} // namespace selvane
