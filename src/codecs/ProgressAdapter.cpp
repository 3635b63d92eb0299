// Progress reports from core code to ICompressProgressInfo.
#include "codecs/ProgressAdapter.h"

#include "codecs/CoreStatus.h"

namespace selvane {

// Forwards the core's two counts by address to the caller's progress object, saves the HRESULT,
// then returns it translated to a core status.
core::Status ProgressAdapter::Progress(uint64_t inSize, uint64_t outSize) {
  if (!progress_) return core::kStatusOk;
  constexpr uint64_t kUnknown = ~uint64_t{0};
  result_ = progress_->ReportRatio(inSize == kUnknown ? nullptr : &inSize, outSize == kUnknown ? nullptr : &outSize);
  return CoreStatusFromResult(result_, core::kStatusProgressError);
}

} // namespace selvane
