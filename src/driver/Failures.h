// The typed failures the driver raises; the program entry turns each into a
// message and an exit code in one place.
#pragma once
#include "base/ResultCodes.h"
#include "base/Text.h"

namespace selvane {

namespace NExitCode {
enum EEnum {
  kSuccess = 0,
  kFatalError = 2,
  kUserError = 7,
  kMemoryError = 8,
  kUserBreak = 255,
};
}

namespace NConsoleClose {
struct CCtrlBreakException {};
}

struct CSystemException {
  HRESULT errorCode;
  explicit CSystemException(HRESULT code) : errorCode(code) {}
};

struct CMessagePathException {
  UString message;
  explicit CMessagePathException(UString text) : message(std::move(text)) {}
};

} // namespace selvane
