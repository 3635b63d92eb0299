// The console user interface of the self-extractor: prints the archive and
// item lines, keeps the percent line, counts archives and items with errors
// for the driver's summary, and asks the overwrite question and the password.
#pragma once
#include "codecs/CodecInterfaces.h"
#include "console/OpenCallbackConsole.h"
#include "extract/ExtractCallbackUI.h"

namespace selvane {

struct ArchiveErrorInfo;

class CExtractCallbackConsole
    : public CMyUnknownImp<IExtractCallbackUI, IFolderArchiveExtractCallback2, ICryptoGetTextPassword>,
      public COpenCallbackConsole {
public:
  using COpenCallbackConsole::COpenCallbackConsole;
  // The percent line never outlives the console object.
  ~CExtractCallbackConsole() override { ClosePercents(); }
  // Erases the percent line before the driver prints its summary.
  void ClosePercents();

  uint64_t NumArchivesWithErrors() const { return numArcsWithError_; }
  uint64_t NumItemErrors() const { return numFileErrors_; }
  uint64_t NumArchivesFailedToOpen() const { return numCantOpenArcs_; }

  // IFolderArchiveExtractCallback
  HRESULT ReportTotal(uint64_t total) override;
  HRESULT ReportProgress(const uint64_t *completed) override;
  HRESULT ConfirmOverwrite(const UString &existingName, const uint64_t *existingTime, const uint64_t *existingSize,
                           const UString &newName, const uint64_t *newTime, const uint64_t *newSize,
                           int32_t *answer, UString *suppliedName) override;
  HRESULT AnnounceItem(const UString &name, bool isFolder, int32_t askMode, const uint64_t *position,
                       uint64_t size) override;
  HRESULT ReportPathError(const UString &message, const UString &path) override;
  HRESULT ReportError(const UString &message) override;
  HRESULT ReportItemResult(int32_t operationResult, bool encrypted) override;
  // IExtractCallbackUI
  HRESULT BeginArchive(const UString &name, bool testMode) override;
  HRESULT ReportOpenResult(const CCodecs &codecs, const OpenedArchiveChain &link, const UString &name,
                           HRESULT result) override;
  HRESULT ReportNoFiles() override;
  HRESULT FinishArchive(HRESULT result) override;
  HRESULT StorePassword(const UString &password) override;
  // IFolderArchiveExtractCallback2
  HRESULT ReportUnextractedItem(int32_t operationResult, bool encrypted, const UString &name) override;
  // ICryptoGetTextPassword
  HRESULT CryptoGetTextPassword(int32_t attempt, UString *password) override;
  HRESULT NotifyPasswordRetry() override { return kNotImpl; }
  bool IsPasswordDefined() override { return passwordDefined_; }
  bool GetPasswordFlag() override { return false; }

private:
  void PrintErrorInfo(CStdOutStream &stream, const ArchiveErrorInfo &info);
  void PrintArchiveProperties(const CCodecs &codecs, const OpenedArchiveChain &link);

  uint64_t numTryArcs_ = 0;
  uint64_t numOkArcs_ = 0;
  uint64_t numCantOpenArcs_ = 0;
  uint64_t numArcsWithError_ = 0;
  uint64_t numArcsWithWarnings_ = 0;
  uint64_t numOpenArcErrors_ = 0;
  uint64_t numOpenArcWarnings_ = 0;
  uint64_t numFileErrors_ = 0;
  uint64_t numFileErrorsInCurrent_ = 0;
  bool errorInCurrent_ = false;
  bool warningInCurrent_ = false;
  UString currentName_;
};

// The console text of an item's operation result.
AString OperationResultText(int32_t operationResult, bool encrypted);
// The texts of the set archive error-flag bits, one per line.
AString ArchiveFlagsText(uint32_t flags);

} // namespace selvane
