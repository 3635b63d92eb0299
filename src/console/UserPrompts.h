// The two console dialogues: the answer to the overwrite question and the
// password, both read line by line from standard input.
#pragma once
#include "base/ResultCodes.h"
#include "console/StdInLineReader.h"
#include "console/StdOutStream.h"

namespace selvane {

// Letters the user may answer with, and what else can end the question.
enum class AnswerCode { kYes = 0, kNo = 1, kAll = 2, kSkipAll = 3, kAutoRenameAll = 4, kQuit = 5, kEnd = 6, kError = 7 };

// Writes "? " once, then the letter line until one of y n a s u q (either
// case) is typed alone on a line.
AnswerCode ScanOverwriteAnswer(CStdOutStream *out, StdInLineReader &in);

// Asks for the password with echo off where standard input is a console.
// E_ABORT when input ended without a password; E_INVALIDARG for a zero byte;
// E_FAIL for a read error.
HRESULT ReadPassword(CStdOutStream *out, StdInLineReader &in, UString &password);

} // namespace selvane
