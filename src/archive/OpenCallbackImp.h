// The open callback handed to archive handlers: information about the file
// being opened, further volumes beside it, the sub-archive name of a nested
// open, and the password for encrypted headers (asked of the user interface).
#pragma once
#include <vector>

#include "archive/ArchiveInterfaces.h"
#include "archive/OpenCallbackUI.h"
#include "codecs/CodecInterfaces.h"
#include "platform/FileSystem.h"

namespace selvane {

class COpenCallbackImp
    : public CMyUnknownImp<IArchiveOpenCallback, IArchiveOpenVolumeCallback, IArchiveOpenSetSubArchiveName,
                           ICryptoGetTextPassword> {
public:
  // Thrown when the archive file cannot be looked up at all.
  static constexpr int kLookupFailure = 20121118;

  // `folderPrefix` ends with a separator. Throws kLookupFailure when the file
  // is not found.
  void Init(const UString &folderPrefix, const UString &fileName);
  // Makes an existing file (not a folder) the current file.
  bool AdoptSiblingFile(const UString &path);
  void SetUiCallback(IOpenCallbackUI *ui) { ui_ = ui; }
  IOpenCallbackUI *UiCallback() const { return ui_; }
  bool PasswordWasAsked() const { return passwordWasAsked_; }
  const UString &FolderPrefix() const { return folderPrefix_; }

  // The volumes handed out and still held by someone.
  struct Volume {
    UString name;
    uint64_t size = 0;
    bool used = true;
  };
  const std::vector<Volume> &Volumes() const { return volumes_; }
  void VolumeReleased(size_t index) { volumes_[index].used = false; }

  HRESULT ReportTotal(const uint64_t *files, const uint64_t *bytes) override;
  HRESULT ReportProgress(const uint64_t *files, const uint64_t *bytes) override;
  HRESULT GetVolumeProp(uint32_t propId, PropVariant *value) override;
  HRESULT OpenVolume(const UString &name, IInStream **stream) override;
  HRESULT SetSubArchiveName(const UString &name) override;
  HRESULT CryptoGetTextPassword(int32_t attempt, UString *password) override;
  HRESULT NotifyPasswordRetry() override { return kNotImpl; }
  bool IsPasswordDefined() override { return false; }
  bool GetPasswordFlag() override { return false; }

private:
  UString folderPrefix_;
  platform::PathInfo current_;
  bool subArchiveMode_ = false;
  UString subArchiveName_;
  std::vector<Volume> volumes_;
  bool passwordWasAsked_ = false;
  IOpenCallbackUI *ui_ = nullptr;
};

} // namespace selvane
