// Both directions of the status translation between the codec core and the
// result codes of the object model.
#include "codecs/CoreStatus.h"

#include "codecs/core/CoreTypes.h"

namespace selvane {

HRESULT ResultFromCoreStatus(int status) {
  if (status < 0) return status;
  switch (status) {
    case core::kStatusOk: return kOk;
    case core::kStatusDataError:
    case core::kStatusChecksumError:
    case core::kStatusInputEof: return kFalse;
    case core::kStatusOutOfMemory: return kOutOfMemory;
    case core::kStatusUnsupported: return kNotImpl;
    case core::kStatusBadParameter: return kInvalidArg;
    case core::kStatusProgressError: return kAbort;
    default: return kFail;
  }
}

int CoreStatusFromResult(HRESULT result, int fallback) {
  switch (result) {
    case kOk: return core::kStatusOk;
    case kFalse: return core::kStatusDataError;
    case kNotImpl: return core::kStatusUnsupported;
    case kAbort: return core::kStatusProgressError;
    case kOutOfMemory: return core::kStatusOutOfMemory;
    case kInvalidArg: return core::kStatusBadParameter;
    default: return fallback;
  }
}

} // namespace selvane
