// Folder progress widened to the whole extraction call.
#include "decode/LocalProgress.h"

namespace selvane::NArchive::N7z {

void CLocalProgress::Init(IProgress *progress, bool inSizeIsMain) {
  progress_ = progress;
  ratioProgress_.Release();
  // The ratio interface is optional; without it only the plain progress call is made.
  progress_.QueryInterface(ratioProgress_);
  inSizeIsMain_ = inSizeIsMain;
}

HRESULT CLocalProgress::ReportRatio(const uint64_t *inSizeNow, const uint64_t *outSizeNow) {
  // The members hold the totals of finished runs: 1000 bytes before plus 200 now reports 1200. A
  // null count leaves the earlier total as it is.
  uint64_t in = inSize;
  uint64_t out = outSize;
  if (inSizeNow) in += *inSizeNow;
  if (outSizeNow) out += *outSizeNow;
  if (ratioProgress_) RINOK(ratioProgress_->ReportRatio(&in, &out));
  return progress_->ReportProgress(inSizeIsMain_ ? &in : &out);
}

} // namespace selvane::NArchive::N7z
