// The object an archive handler's extraction talks to for every item: it
// turns the item path into a safe path below the output folder, applies the
// overwrite and update policies, hands out the output file, and after the
// item sets its times and attributes (or deletes it after a data error) and
// passes the item's result on to the user interface.
#pragma once
#include <vector>

#include "archive/ArchiveInterfaces.h"
#include "archive/FileStreams.h"
#include "archive/OpenedArchive.h"
#include "codecs/CodecInterfaces.h"
#include "extract/ExtractCallbackUI.h"
#include "extract/ExtractionOptions.h"

namespace selvane {

class CArchiveExtractCallback
    : public CMyUnknownImp<IArchiveExtractCallback, IArchiveExtractCallbackMessage, ICryptoGetTextPassword,
                           ICompressProgressInfo> {
public:
  // Clears the run counters.
  void SetPolicies(OverwriteMode overwriteMode, UpdateMode updateMode);
  void SetWriteTimes(bool creation, bool access, bool modification);
  // The archive file's own modification time, for items without one.
  void SetArchiveFileTime(bool defined, uint64_t time);
  void BeginExtraction(const ExtractionOptions &options, const OpenedArchive &archive,
                       IFolderArchiveExtractCallback *ui, bool testMode, const UString &outputFolder);
  void EndExtraction();

  uint64_t NumFolders() const { return numFolders_; }
  uint64_t NumFiles() const { return numFiles_; }
  uint64_t UnpackSize() const { return unpackSize_; }
  uint64_t PackSizeRead() const { return packSizeRead_; }
  const UString &LastDiskFilePath() const { return diskFilePath_; }

  // IArchiveExtractCallback
  HRESULT ReportTotal(uint64_t total) override;
  HRESULT ReportProgress(const uint64_t *completed) override;
  HRESULT OpenItemOutput(uint32_t index, ISequentialOutStream **stream, int32_t askMode) override;
  HRESULT BeginItemOperation(int32_t askMode, uint64_t itemSize) override;
  HRESULT EndItemOperation(int32_t operationResult) override;
  bool IsCurrentItemEncrypted() override { return encrypted_; }
  HRESULT NotifyPasswordRetry() override;
  // IArchiveExtractCallbackMessage
  HRESULT ReportItemEvent(uint32_t indexKind, uint32_t index, int32_t operationResult) override;
  // ICryptoGetTextPassword
  HRESULT CryptoGetTextPassword(int32_t attempt, UString *password) override;
  bool IsPasswordDefined() override;
  bool GetPasswordFlag() override;
  // ICompressProgressInfo
  HRESULT ReportRatio(const uint64_t *inSize, const uint64_t *outSize) override;

private:
  struct OptionalTime {
    bool defined = false;
    uint64_t value = 0;
    const uint64_t *Get() const { return defined ? &value : nullptr; }
  };
  struct FolderTimeRecord {
    OptionalTime creation, access, modification;
    UString path;
  };
  enum class Decision { kWrite, kSkip };

  HRESULT OpenItemOutputImpl(uint32_t index, ISequentialOutStream **stream, int32_t askMode);
  HRESULT ReadItemTimesAndAttributes(bool &isAnti);
  void CreateParentFolders(const std::vector<UString> &parts);
  HRESULT ApplyPolicies(const platform::PathInfo &existing, UString &fullPath, Decision &decision);
  HRESULT ReportPathError(const UString &text, const UString &path, bool withLastError);
  HRESULT CloseOutput();
  void DiscardUnfinishedOutput();
  void ApplyFolderTimes();
  HRESULT PasswordProvider(ICryptoGetTextPassword *&provider);

  const OpenedArchive *archive_ = nullptr;
  CMyComPtr<IFolderArchiveExtractCallback> ui_;
  CMyComPtr<IFolderArchiveExtractCallback2> ui2_;
  CMyComPtr<ICryptoGetTextPassword> passwordProvider_;
  UString outputFolder_;
  bool preallocate_ = true;
  bool testMode_ = false;
  OverwriteMode overwriteMode_ = OverwriteMode::kAsk;
  UpdateMode updateMode_ = UpdateMode::kReplaceAll;
  bool writeCreationTime_ = true;
  bool writeAccessTime_ = true;
  bool writeModificationTime_ = true;
  OptionalTime archiveTime_;

  // The current item.
  uint32_t index_ = 0;
  ItemRecord item_;
  UString diskFilePath_;
  bool splitDefined_ = false;
  uint64_t splitPosition_ = 0;
  bool extractMode_ = false;
  bool encrypted_ = false;
  bool attributesDefined_ = false;
  uint32_t attributes_ = 0;
  OptionalTime creationTime_, accessTime_, modificationTime_;
  bool sizeDefined_ = false;
  uint64_t size_ = 0;
  bool fileLengthWasSet_ = false;
  CMyComPtr<COutFileStream> outFile_;

  std::vector<FolderTimeRecord> folderTimes_;
  uint64_t numFolders_ = 0;
  uint64_t numFiles_ = 0;
  uint64_t unpackSize_ = 0;
  uint64_t packSizeRead_ = 0;
};

} // namespace selvane
