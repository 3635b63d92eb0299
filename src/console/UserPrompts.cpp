// Console dialogues.
#include "console/UserPrompts.h"

#include "console/ConsoleTexts.h"
#include "platform/ConsoleControl.h"
#include "platform/ConsoleText.h"

namespace selvane {

static AString Trim(const AString &text) {
  const char *blanks = " \t\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == AString::npos) return AString();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

AnswerCode ScanOverwriteAnswer(CStdOutStream *out, StdInLineReader &in) {
  if (out) *out << "? ";
  for (;;) {
    if (out) *out << text::kAnswerLetters;
    AString line;
    // A zero byte ends the question just as a read error does.
    if (in.ReadLine(line) != StdInLineReader::Status::kLine) return AnswerCode::kError;
    line = Trim(line);
    // Only an empty line at the end of input ends the question. An empty line with input still
    // open falls to the size test below and the letters are shown again.
    if (line.empty() && in.AtEnd()) return AnswerCode::kEnd;
    if (line.size() != 1) continue;
    // Setting bit 0x20 folds upper case to lower: 'Y' (0x59) becomes 'y' (0x79).
    switch (line[0] | 0x20) {
    case 'y': return AnswerCode::kYes;
    case 'n': return AnswerCode::kNo;
    case 'a': return AnswerCode::kAll;
    case 's': return AnswerCode::kSkipAll;
    case 'u': return AnswerCode::kAutoRenameAll;
    case 'q': return AnswerCode::kQuit;
    default: break;
    }
  }
}

HRESULT ReadPassword(CStdOutStream *out, StdInLineReader &in, UString &password) {
  if (out) *out << "\nEnter password (will not be echoed):";
  uint32_t savedMode = 0;
  const bool echoOff = platform::DisableInputEcho(savedMode);
  AString line;
  const StdInLineReader::Status status = in.ReadLine(line);
  // Restored before any return below, so no failure leaves the console without echo.
  if (echoOff) platform::RestoreInputMode(savedMode);
  if (out) *out << "\n";
  if (status == StdInLineReader::Status::kZeroByte) return kInvalidArg;
  if (status == StdInLineReader::Status::kError) return kFail;
  // Enter alone at a console is accepted as an empty password, since input has not ended. On every
  // failure `password` keeps its old value.
  if (line.empty() && in.AtEnd()) return kAbort;
  password = platform::FromStandardInputText(line);
  return kOk;
}

} // namespace selvane
