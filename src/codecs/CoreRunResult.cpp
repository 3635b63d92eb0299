/*
 * Settles on one result after a core run by testing the possible causes in a fixed order, where
 * the first match wins.
 */
#include "codecs/CoreRunResult.h"

#include "codecs/CoreStatus.h"

namespace selvane {

HRESULT CoreRunResult(core::Status status, const ProgressAdapter &progress, const OutputAdapter &out,
                      const SequentialInAdapter &in, bool finishMode, const uint64_t *inSize, uint64_t inProcessed,
                      const uint64_t *outSize) {
  if (progress.LastResult() != kOk) return progress.LastResult();
  if (out.LastResult() != kOk) return out.LastResult();
  if (status == core::kStatusReadError && in.LastResult() != kOk) return in.LastResult();
  // If *inSize is 100 and inProcessed 90, a good status becomes kStatusDataError and is returned
  // as kFalse; a null size is not compared.
  if (status == core::kStatusOk && finishMode &&
      ((inSize && *inSize != inProcessed) || (outSize && *outSize != out.Written())))
    status = core::kStatusDataError;
  return ResultFromCoreStatus(status);
}

} // namespace selvane
