// What the archive opener asks of the user interface while it opens an
// archive: break polling, open-phase progress and the password for
// encrypted headers.
#pragma once
#include <cstdint>

#include "base/ResultCodes.h"
#include "base/Text.h"

namespace selvane {

class IOpenCallbackUI {
public:
  // E_ABORT once the user asked to stop.
  virtual HRESULT PollBreak() = 0;
  virtual HRESULT OpenReportTotal(const uint64_t *files, const uint64_t *bytes) = 0;
  virtual HRESULT OpenReportProgress(const uint64_t *files, const uint64_t *bytes) = 0;
  virtual HRESULT OpeningDone() = 0;
  virtual HRESULT GetOpenPassword(UString *password) = 0;
  virtual bool PasswordWasRequested() = 0;
  // The next GetOpenPassword asks the user again.
  virtual void ClearPasswordRequested() = 0;

protected:
  ~IOpenCallbackUI() = default;
};

} // namespace selvane
