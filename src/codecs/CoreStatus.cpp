// Both directions of the status translation between the codec core and the
// result codes of the object model.
#include "codecs/CoreStatus.h"

namespace selvane {

HRESULT ResultFromCoreStatus(core::Status status) {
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

core::Status CoreStatusFromResult(HRESULT result, core::Status fallback) {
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
