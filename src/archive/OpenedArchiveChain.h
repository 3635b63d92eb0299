// The chain of archives opened for one archive path: the outermost archive
// first, then each archive found inside the previous one (a split set's
// joined stream, for example); the last is the one whose items are extracted.
#pragma once
#include <vector>

#include "archive/OpenedArchive.h"

namespace selvane {

class OpenedArchiveChain {
public:
  OpenedArchiveChain() = default;
  OpenedArchiveChain(const OpenedArchiveChain &) = delete;
  OpenedArchiveChain &operator=(const OpenedArchiveChain &) = delete;
  ~OpenedArchiveChain() { Close(); }

  // Opens the archive at `filePath` with a fresh open callback reporting to
  // `ui` (may be null), then tells `ui` that opening is done.
  HRESULT OpenWithCallback(const CCodecs &codecs, const UString &filePath, IOpenCallbackUI *ui);
  HRESULT Close();

  const std::vector<OpenedArchive> &Archives() const { return arcs_; }
  OpenedArchive &Last() { return arcs_.back(); }
  const OpenedArchive &Last() const { return arcs_.back(); }
  bool IsOpen() const { return isOpen_; }
  bool PasswordWasAsked() const { return passwordWasAsked_; }
  const std::vector<UString> &VolumePaths() const { return volumePaths_; }
  uint64_t VolumesSize() const { return volumesSize_; }
  // Set when a format recognised the file but could not open it.
  const ArchiveErrorInfo &FailedOpenErrorInfo() const { return failedOpenErrorInfo_; }
  const UString &FailedOpenPath() const { return failedOpenPath_; }

private:
  HRESULT Open(OpenRequest &request);

  std::vector<OpenedArchive> arcs_;
  bool isOpen_ = false;
  bool passwordWasAsked_ = false;
  std::vector<UString> volumePaths_;
  uint64_t volumesSize_ = 0;
  ArchiveErrorInfo failedOpenErrorInfo_;
  UString failedOpenPath_;
};

} // namespace selvane
