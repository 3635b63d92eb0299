// The user-interface side of an extraction run: what the item extraction
// callback and the extraction run report to, and the answers to the
// overwrite question.
#pragma once
#include <cstdint>

#include "archive/ArchiveInterfaces.h"

namespace selvane {

class CCodecs;
class OpenedArchiveChain;

// Answers of ConfirmOverwrite.
enum OverwriteAnswer : int32_t {
  kAnswerYes = 0,
  kAnswerYesToAll = 1,
  kAnswerNo = 2,
  kAnswerNoToAll = 3,
  kAnswerUseSuppliedName = 4,
  kAnswerAutoRename = 5,
  kAnswerCancel = 6,
};

struct IFolderArchiveExtractCallback : IProgress {
  static constexpr Guid kIid = MakeIid(0x01, 0x07);
  // Times and sizes may be null when unknown.
  virtual HRESULT ConfirmOverwrite(const UString &existingName, const uint64_t *existingTime,
                                   const uint64_t *existingSize, const UString &newName, const uint64_t *newTime,
                                   const uint64_t *newSize, int32_t *answer, UString *suppliedName) = 0;
  virtual HRESULT AnnounceItem(const UString &name, bool isFolder, int32_t askMode, const uint64_t *position,
                               uint64_t size) = 0;
  virtual HRESULT ReportPathError(const UString &message, const UString &path) = 0;
  virtual HRESULT ReportError(const UString &message) = 0;
  virtual HRESULT ReportItemResult(int32_t operationResult, bool encrypted) = 0;

protected:
  ~IFolderArchiveExtractCallback() = default;
};

struct IFolderArchiveExtractCallback2 : IUnknown {
  static constexpr Guid kIid = MakeIid(0x01, 0x08);
  virtual HRESULT ReportUnextractedItem(int32_t operationResult, bool encrypted, const UString &name) = 0;

protected:
  ~IFolderArchiveExtractCallback2() = default;
};

// The extraction run's own reports, per archive.
struct IExtractCallbackUI : IFolderArchiveExtractCallback {
  virtual HRESULT BeginArchive(const UString &name, bool testMode) = 0;
  virtual HRESULT ReportOpenResult(const CCodecs &codecs, const OpenedArchiveChain &link, const UString &name,
                                   HRESULT result) = 0;
  virtual HRESULT ReportNoFiles() = 0;
  virtual HRESULT FinishArchive(HRESULT result) = 0;
  virtual HRESULT StorePassword(const UString &password) = 0;

protected:
  ~IExtractCallbackUI() = default;
};

} // namespace selvane
