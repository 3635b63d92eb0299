// The open-phase part of the console: progress while an archive is opened,
// the password state (from -p or asked once), and break polling.
#pragma once
#include "archive/OpenCallbackUI.h"
#include "console/PercentLine.h"
#include "console/StdInLineReader.h"
#include "console/StdOutStream.h"

namespace selvane {

class COpenCallbackConsole : public IOpenCallbackUI {
public:
  // `percentStream` also carries the progress line; `useInterval` false draws every change.
  COpenCallbackConsole(CStdOutStream *out, CStdOutStream *err, CStdOutStream *percentStream, StdInLineReader &input,
                       bool useInterval = true)
      : out_(out), err_(err), percent_(percentStream, useInterval), input_(input) {}

  void SetPassword(bool defined, const UString &password) {
    passwordDefined_ = defined;
    password_ = password;
  }

  HRESULT PollBreak() override;
  HRESULT OpenReportTotal(const uint64_t *files, const uint64_t *bytes) override;
  HRESULT OpenReportProgress(const uint64_t *files, const uint64_t *bytes) override;
  HRESULT OpeningDone() override;
  HRESULT GetOpenPassword(UString *password) override;
  bool PasswordWasRequested() override { return passwordDefined_; }
  void ClearPasswordRequested() override { passwordDefined_ = false; }

protected:
  ~COpenCallbackConsole() = default;
  // Erases the percent line so ordinary output starts on a clean line.
  void ClosePercentLine() { percent_.Erase(); }

  CStdOutStream *out_;
  CStdOutStream *err_;
  PercentLine percent_;
  StdInLineReader &input_;
  bool passwordDefined_ = false;
  UString password_;

private:
  bool totalFilesKnown_ = false;
};

} // namespace selvane
