// Opening an archive chain.
#include "archive/OpenedArchiveChain.h"

#include "archive/PathParts.h"
#include "archive/PropertyIds.h"
#include "codecs/Codecs.h"

namespace selvane {

// No archive is nested deeper than this.
constexpr size_t kMaxChainDepth = 32;

// Builds the chain from the outside in: the file itself is opened first, then the main subfile of
// the last archive for as long as it opens as an archive too. OpenWithCallback is the way in; it
// runs Open with a fresh callback, then copies what that callback gathered about passwords and
// volumes. Close goes from the innermost archive outwards, because an inner archive reads from a
// stream its parent supplied, and it closes every handler even after one fails, returning the
// first failure.
HRESULT OpenedArchiveChain::Close() {
  HRESULT result = kOk;
  for (size_t i = arcs_.size(); i > 0; --i) {
    OpenedArchive &arc = arcs_[i - 1];
    arc.rawProps.Release();
    if (arc.handler) {
      const HRESULT closed = arc.handler->Close();
      if (result == kOk) result = closed;
    }
  }
  arcs_.clear();
  isOpen_ = false;
  return result;
}

HRESULT OpenedArchiveChain::Open(OpenRequest &request) {
  Close();
  failedOpenErrorInfo_.ClearErrors();
  failedOpenPath_.clear();
  for (;;) {
    // Reaching the limit is no error: the archives opened so far are kept and the innermost of
    // them is used.
    if (arcs_.size() >= kMaxChainDepth) break;
    if (arcs_.empty()) {
      OpenedArchive arc;
      arc.path = request.filePath;
      const HRESULT result = arc.OpenStreamOrFile(request);
      if (result == kFalse) {
        failedOpenErrorInfo_ = arc.failedOpenErrorInfo;
        failedOpenPath_ = arc.path;
      }
      if (result != kOk) return result;
      arcs_.push_back(std::move(arc));
      continue;
    }
    const OpenedArchive &parent = arcs_.back();
    PropVariant prop;
    RINOK(parent.handler->GetArchiveProp(kpidMainSubfile, &prop));
    uint32_t numItems = 0;
    RINOK(parent.handler->ItemCount(&numItems));
    // A missing index, a value of another type or an index outside the items ends the descent with
    // success, as do the stream checks below, leaving `parent` as the last archive.
    if (prop.Type() != kVtUi4 || prop.UInt32() >= numItems) break;
    const uint32_t subfile = prop.UInt32();
    CMyComPtr<IInArchiveGetStream> getStream;
    if (parent.handler.QueryInterface(getStream) != kOk || !getStream) break;
    CMyComPtr<ISequentialInStream> subSeq;
    if (getStream->GetStream(subfile, subSeq.ReceiveOut()) != kOk || !subSeq) break;
    CMyComPtr<IInStream> subStream;
    if (subSeq.QueryInterface(subStream) != kOk || !subStream) break;

    OpenedArchive child;
    child.subfileIndex = subfile;
    RINOK(parent.ReadItemPath(subfile, child.path));
    PropVariant zerosTail;
    RINOK(parent.handler->GetItemProp(subfile, kpidZerosTailIsAllowed, &zerosTail));
    OpenRequest childRequest;
    childRequest.codecs = request.codecs;
    // No value, or one that is not a boolean, counts as false.
    childRequest.choice.zerosTailAllowed = zerosTail.Type() == kVtBool && zerosTail.AsBool();
    childRequest.stream = subStream;
    childRequest.callback = request.callback;
    childRequest.filePath = child.path;
    if (request.callback) request.callback->SetSubArchiveName(child.path);
    const HRESULT result = child.OpenStream(childRequest);
    if (result == kFalse) {
      failedOpenErrorInfo_ = child.failedOpenErrorInfo;
      failedOpenPath_ = child.path;
      // A split set only carries the archive inside it; when that does not
      // open, the set's joined bytes are no item to extract, and the open fails.
      if (IsSplitFormat(request.codecs->formats[static_cast<size_t>(parent.formatIndex)])) {
        // Close leaves the failedOpen members alone, so the inner archive's error and path can
        // still be read afterwards.
        Close();
        return kFalse;
      }
      break;
    }
    RINOK(result);
    RINOK(parent.ReadItemMTime(subfile, child.mTime, child.mTimeDefined));
    // Growing the vector can move its elements and leave `parent` dangling, so this comes last and
    // the next round takes the reference anew.
    arcs_.push_back(std::move(child));
  }
  isOpen_ = !arcs_.empty();
  return kOk;
}

HRESULT OpenedArchiveChain::OpenWithCallback(const CCodecs &codecs, const UString &filePath, IOpenCallbackUI *ui) {
  CMyComPtr<COpenCallbackImp> callback = MakeObject<COpenCallbackImp>();
  callback->SetUiCallback(ui);
  UString fullPath;
  if (!platform::MakeFullPath(filePath, fullPath)) fullPath = filePath;
  const FolderAndName split = SplitFolderAndName(fullPath);
  callback->Init(split.folder, split.name);

  OpenRequest request;
  request.codecs = &codecs;
  request.callback = callback.get();
  request.filePath = filePath;
  HRESULT result = Open(request);
  passwordWasAsked_ = callback->PasswordWasAsked();
  volumePaths_.clear();
  volumesSize_ = 0;
  if (result == kOk) {
    for (const COpenCallbackImp::Volume &volume : callback->Volumes()) {
      // Volumes not marked as used count neither as paths nor towards the size.
      if (!volume.used) continue;
      volumePaths_.push_back(callback->FolderPrefix() + volume.name);
      volumesSize_ += volume.size;
    }
  }
  if (ui) {
    // This is called after a failed open too, and a code other than kOk from it replaces the
    // result.
    const HRESULT done = ui->OpeningDone();
    if (done != kOk) result = done;
  }
  return result;
}

} // namespace selvane
