// Translation between the codec core's status codes and the program's result
// codes, in both directions. Coders call it at the boundary where core code
// returns, and the stream adapters where a stream call made for the core fails.
#pragma once
#include "base/ResultCodes.h"
#include "codecs/core/CoreTypes.h"

namespace selvane {

// Core status -> result code. A status never carries a result code: where a
// stream call failed, the adapter keeps its result and the coder returns that.
HRESULT ResultFromCoreStatus(core::Status status);

// Result code -> core status; codes without a core meaning give `fallback`
// (the adapter's own failure status: read error for input, abort for progress).
core::Status CoreStatusFromResult(HRESULT result, core::Status fallback);

} // namespace selvane
