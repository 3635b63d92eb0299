// Translation between the codec core's status codes and the program's result
// codes, in both directions. Coders call it at the boundary where core code
// returns, and the stream adapters where a stream call made for the core fails.
#pragma once
#include "base/ResultCodes.h"

namespace selvane {

// Core status -> result code. Negative statuses are result codes that core
// code passed through unchanged.
HRESULT ResultFromCoreStatus(int status);

// Result code -> core status; codes without a core meaning give `fallback`
// (the adapter's own failure status: read error for input, abort for progress).
int CoreStatusFromResult(HRESULT result, int fallback);

} // namespace selvane
