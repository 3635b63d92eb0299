// Open-phase console callbacks.
#include "console/OpenCallbackConsole.h"

#include "console/BreakHandler.h"
#include "console/UserPrompts.h"

namespace selvane {

static HRESULT BreakResult() { return NConsoleClose::TestBreakSignal() ? kAbort : kOk; }

HRESULT COpenCallbackConsole::PollBreak() { return BreakResult(); }

HRESULT COpenCallbackConsole::OpenReportTotal(const uint64_t *files, const uint64_t *bytes) {
  // Picks the unit for the whole open: with a file total the percentage counts files, otherwise
  // bytes. If both pointers are null, the earlier total stays.
  totalFilesKnown_ = files != nullptr;
  if (files)
    percent_.total = *files;
  else if (bytes)
    percent_.total = *bytes;
  return BreakResult();
}

HRESULT COpenCallbackConsole::OpenReportProgress(const uint64_t *files, const uint64_t *bytes) {
  if (files) {
    percent_.files = *files;
    if (totalFilesKnown_) percent_.completed = *files;
  }
  // Bytes move the percentage only without a file total; otherwise `completed` and `total` would
  // be in different units.
  if (!totalFilesKnown_ && bytes) percent_.completed = *bytes;
  percent_.Draw();
  return BreakResult();
}

HRESULT COpenCallbackConsole::OpeningDone() {
  ClosePercentLine();
  return kOk;
}

HRESULT COpenCallbackConsole::GetOpenPassword(UString *password) {
  password->clear();
  if (NConsoleClose::TestBreakSignal()) return kAbort;
  // A password is asked for once and then reused. A failed prompt returns before the flag is set,
  // so the next call asks again.
  if (!passwordDefined_) {
    ClosePercentLine();
    RINOK(ReadPassword(out_, input_, password_));
    passwordDefined_ = true;
  }
  *password = password_;
  return kOk;
}

} // namespace selvane
