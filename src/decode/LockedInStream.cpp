// Reads of one packed stream through the folder's shared archive stream.
#include "decode/LockedInStream.h"

namespace selvane::NArchive::N7z {

HRESULT CLockedInStream::ReadAt(uint64_t &ownPosition, void *data, uint32_t size, uint32_t *processed) {
  if (processed) *processed = 0;
  platform::LockGuard guard(lock_);
  if (ownPosition != position_) {
    if (ownPosition > static_cast<uint64_t>(INT64_MAX)) return kInvalidArg;
    RINOK(stream_->Seek(static_cast<int64_t>(ownPosition), kSeekSet, nullptr));
    position_ = ownPosition;
  }
  uint32_t got = 0;
  const HRESULT hr = stream_->Read(data, size, &got);
  // Bytes delivered before a failing read still count: both positions move by got whatever hr
  // says, so the next call can tell from position_ whether it has to seek first.
  ownPosition += got;
  position_ = ownPosition;
  if (processed) *processed = got;
  return hr;
}

} // namespace selvane::NArchive::N7z
