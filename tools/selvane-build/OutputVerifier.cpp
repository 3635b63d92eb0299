// Opens a written installer with the program's own reader. The file is handed
// to the reader as a stream, so the fallback to an archive file beside an
// executable (which would hide a bad installer on the build machine only)
// never applies, and only the 7z format is tried, as on the program's file.
#include "OutputVerifier.h"

#include "archive/FileStreams.h"
#include "archive/OpenedArchive.h"
#include "archive/PropertyIds.h"
#include "codecs/Codecs.h"
#include "console/ExtractCallbackConsole.h"
#include "platform/FileHelpers.h"

namespace selvane::build {

namespace {

std::string Narrow(const UString &text) { return Utf16ToUtf8(text); }

// Answers a request for the password with the one the archive was made with;
// without one, the request is refused and remembered.
class BuilderPasswordUi : public IOpenCallbackUI {
public:
  explicit BuilderPasswordUi(const UString *password) : password_(password) {}
  HRESULT PollBreak() override { return kOk; }
  HRESULT OpenReportTotal(const uint64_t *, const uint64_t *) override { return kOk; }
  HRESULT OpenReportProgress(const uint64_t *, const uint64_t *) override { return kOk; }
  HRESULT OpeningDone() override { return kOk; }
  HRESULT GetOpenPassword(UString *password) override {
    requested_ = true;
    if (!password_) {
      refused = true;
      return kAbort;
    }
    *password = *password_;
    return kOk;
  }
  bool PasswordWasRequested() override { return requested_; }
  void ClearPasswordRequested() override { requested_ = false; }

  bool refused = false;

private:
  const UString *password_;
  bool requested_ = false;
};

// Tests every item without writing anything, keeping the first failure and
// counting the encrypted items it cannot test for want of their password.
// Item calls of one extraction come one after another from one thread.
class FolderTestCallback : public CMyUnknownImp<IArchiveExtractCallback, ICryptoGetTextPassword> {
public:
  FolderTestCallback(IInArchive *handler, const UString *password) : handler_(handler), password_(password) {}

  HRESULT ReportTotal(uint64_t) override { return kOk; }
  HRESULT ReportProgress(const uint64_t *) override { return kOk; }
  HRESULT OpenItemOutput(uint32_t index, ISequentialOutStream **stream, int32_t) override {
    *stream = nullptr;
    index_ = index;
    PropVariant encrypted;
    RINOK(handler_->GetItemProp(index, kpidEncrypted, &encrypted));
    encrypted_ = encrypted.Type() == kVtBool && encrypted.AsBool();
    return kOk;
  }
  HRESULT BeginItemOperation(int32_t, uint64_t) override { return kOk; }
  HRESULT EndItemOperation(int32_t operationResult) override {
    if (operationResult == kOpOk) return kOk;
    if (encrypted_ && !password_) {
      ++untestedEncrypted;
    } else if (++failures == 1) {
      PropVariant path;
      RINOK(handler_->GetItemProp(index_, kpidPath, &path));
      firstFailure = (path.Type() == kVtBstr ? "\"" + Narrow(path.Text()) + "\"" : "#" + std::to_string(index_)) +
                     ": " + OperationResultText(operationResult, false);
    }
    return kOk;
  }
  bool IsCurrentItemEncrypted() override { return encrypted_; }
  HRESULT NotifyPasswordRetry() override { return kNotImpl; }

  // Without the password an encrypted folder cannot be decoded, which the
  // decoder reports like a method it does not have.
  HRESULT CryptoGetTextPassword(int32_t, UString *password) override {
    if (!password_) return kNotImpl;
    *password = *password_;
    return kOk;
  }
  bool IsPasswordDefined() override { return password_ != nullptr; }
  bool GetPasswordFlag() override { return password_ != nullptr; }

  uint64_t failures = 0;
  uint64_t untestedEncrypted = 0;
  std::string firstFailure;

private:
  IInArchive *handler_;
  const UString *password_;
  uint32_t index_ = 0;
  bool encrypted_ = false;
};

int32_t SevenZipFormatIndex(const CCodecs &codecs) {
  for (size_t i = 0; i < codecs.formats.size(); ++i)
    if (codecs.formats[i].name == u"7z") return static_cast<int32_t>(i);
  return -1;
}

std::string OneLine(const AString &lines) {
  std::string text = lines;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) text.replace(at, 1, "; ");
  return text;
}

std::string ErrorCode(HRESULT result) { return "error 0x" + HexDigits(static_cast<uint32_t>(result), 8); }

void TestFolders(IInArchive *handler, const UString *password, VerifyOutcome &outcome) {
  CMyComPtr<FolderTestCallback> callback = MakeObject<FolderTestCallback>(handler, password);
  const HRESULT tested = handler->Extract(nullptr, 0xFFFFFFFF, 1, callback.get());
  if (tested != kOk) {
    outcome.failure = "testing its archive failed (" + ErrorCode(tested) + ")";
  } else if (callback->failures > 0) {
    outcome.failure = "its archive does not test clean: item " + callback->firstFailure;
    if (callback->failures > 1) outcome.failure += " (and " + std::to_string(callback->failures - 1) + " more)";
  }
  if (callback->untestedEncrypted > 0)
    outcome.notes.push_back(std::to_string(callback->untestedEncrypted) +
                            " encrypted items were not tested (their password is not known here)");
}

} // namespace

VerifyOutcome VerifyInstaller(const UString &path, const VerifyOptions &options) {
  VerifyOutcome outcome;
  if (options.archiveOffset > kDefaultSearchLimit) {
    outcome.failure = "its archive would start at byte " + std::to_string(options.archiveOffset) +
                      ", past the first " + std::to_string(kDefaultSearchLimit) +
                      " bytes the installer searches: the stub with its resources (configuration, registry data) "
                      "is too large";
    return outcome;
  }
  CMyComPtr<CCodecs> codecs = MakeObject<CCodecs>();
  if (codecs->LoadFormats() != kOk || SevenZipFormatIndex(*codecs) < 0) {
    outcome.failure = "the 7z reader is not available";
    return outcome;
  }
  CMyComPtr<CInFileStream> file = MakeObject<CInFileStream>();
  if (!file->Open(path)) {
    outcome.failure = "it cannot be read back";
    return outcome;
  }
  BuilderPasswordUi ui(options.password);
  CMyComPtr<COpenCallbackImp> openCallback = MakeObject<COpenCallbackImp>();
  openCallback->SetUiCallback(&ui);
  OpenRequest request;
  request.codecs = codecs.get();
  request.choice.formatIndex = SevenZipFormatIndex(*codecs);
  request.stream = file.get();
  request.callback = openCallback.get();
  request.filePath = path;
  OpenedArchive arc;
  const HRESULT opened = arc.OpenStream(request);

  if (ui.refused) {
    outcome.notes.push_back("the archive's headers are encrypted: the installer finds it, but its contents "
                            "were not checked (the password is not known here)");
    return outcome;
  }
  if (opened == kFalse && arc.failedOpenErrorInfo.IsRecognisedArchive()) {
    outcome.failure = "it finds its archive but cannot open it: " +
                      OneLine(ArchiveFlagsText(arc.failedOpenErrorInfo.errorFlags));
  } else if (opened == kFalse) {
    outcome.failure = "it finds no 7z archive in itself";
  } else if (opened != kOk) {
    outcome.failure = "opening its archive failed (" + ErrorCode(opened) + ")";
  } else if (arc.errorInfo.errorFlags != 0) {
    outcome.failure = "its archive opens with errors: " + OneLine(ArchiveFlagsText(arc.errorInfo.errorFlags));
  } else if (options.testFolders) {
    TestFolders(arc.handler.get(), options.password, outcome);
  }
  if (arc.handler) arc.handler->Close();
  return outcome;
}

std::string VerifyWrittenInstaller(const UString &path, const VerifyOptions &options,
                                   std::vector<std::string> &notes) {
  VerifyOutcome outcome = VerifyInstaller(path, options);
  notes.insert(notes.end(), outcome.notes.begin(), outcome.notes.end());
  if (outcome.failure.empty()) return {};
  const bool removed = platform::RemoveFile(path);
  return "the installer " + Narrow(path) + " would not work: " + outcome.failure +
         (removed ? "; it was deleted" : "; it could not be deleted either");
}

} // namespace selvane::build
