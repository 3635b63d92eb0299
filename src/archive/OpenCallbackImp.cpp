// The open callback.
#include "archive/OpenCallbackImp.h"

#include "archive/InFileStreamVol.h"
#include "archive/PropertyIds.h"

namespace selvane {

void COpenCallbackImp::Init(const UString &folderPrefix, const UString &fileName) {
  folderPrefix_ = folderPrefix;
  // The volume list and flags are reset only after the lookup succeeds, so a throw here leaves
  // them as they were, although the folder prefix has already changed.
  if (!platform::FindFileInfo(folderPrefix_ + fileName, current_)) throw kLookupFailure;
  volumes_.clear();
  subArchiveMode_ = false;
  passwordWasAsked_ = false;
}

bool COpenCallbackImp::AdoptSiblingFile(const UString &path) {
  // The lookup fills a local so that a failed attempt keeps the current file. The folder prefix
  // stays as Init set it, and OpenVolume goes on using it.
  platform::PathInfo info;
  if (!platform::FindFileInfo(path, info) || info.IsDirectory()) return false;
  current_ = info;
  return true;
}

HRESULT COpenCallbackImp::ReportTotal(const uint64_t *files, const uint64_t *bytes) {
  return ui_ ? ui_->OpenReportTotal(files, bytes) : kOk;
}

HRESULT COpenCallbackImp::ReportProgress(const uint64_t *files, const uint64_t *bytes) {
  return ui_ ? ui_->OpenReportProgress(files, bytes) : kOk;
}

HRESULT COpenCallbackImp::GetVolumeProp(uint32_t propId, PropVariant *value) {
  return GuardedCall([&] {
    value->Clear();
    if (subArchiveMode_) {
      // A nested open has only a name to offer; other properties return success with an empty
      // value.
      if (propId == kpidName) value->SetText(subArchiveName_);
      return kOk;
    }
    switch (propId) {
    case kpidName: value->SetText(current_.name); break;
    case kpidIsDir: value->SetBool(current_.IsDirectory()); break;
    case kpidSize: value->SetUInt64(current_.size); break;
    case kpidAttrib: value->SetUInt32(current_.attributes); break;
    case kpidCTime: value->SetFileTime(current_.creationTime); break;
    case kpidATime: value->SetFileTime(current_.accessTime); break;
    case kpidMTime: value->SetFileTime(current_.modificationTime); break;
    default: break;
    }
    return kOk;
  });
}

HRESULT COpenCallbackImp::OpenVolume(const UString &name, IInStream **stream) {
  return GuardedCall([&]() -> HRESULT {
    *stream = nullptr;
    if (subArchiveMode_) return kFalse;
    if (ui_) RINOK(ui_->PollBreak());
    UString fullPath;
    if (!platform::MakeFullPath(folderPrefix_ + name, fullPath)) return kFalse;
    platform::PathInfo info;
    if (!platform::FindFileInfo(fullPath, info) || info.IsDirectory()) return kFalse;
    // The entry starts as unused, so an exception while the stream is created leaves no volume
    // marked as held. The stream finds its entry by this index, so entries must keep their places
    // while streams are alive.
    volumes_.push_back(Volume{name, info.size, false});
    CMyComPtr<CInFileStreamVol> volume = MakeObject<CInFileStreamVol>(this, volumes_.size() - 1);
    volumes_.back().used = true;
    // Clears any earlier code so that the result returned below belongs to this Open.
    platform::SetLastError(0);
    // On failure the stream goes away here and marks its volume unused.
    if (!volume->Open(fullPath)) return platform::LastErrorResult();
    *stream = volume.Detach();
    return kOk;
  });
}

HRESULT COpenCallbackImp::SetSubArchiveName(const UString &name) {
  subArchiveMode_ = true;
  subArchiveName_ = name;
  return kOk;
}

HRESULT COpenCallbackImp::CryptoGetTextPassword(int32_t, UString *password) {
  if (!ui_) return kNotImpl;
  // Recorded before asking, so it stays set even when the user interface returns an error.
  passwordWasAsked_ = true;
  return ui_->GetOpenPassword(password);
}

} // namespace selvane
