// The result of a coder that ran the codec core over the stream adapters.
#pragma once
#include <cstdint>

#include "base/ResultCodes.h"
#include "codecs/OutputAdapter.h"
#include "codecs/ProgressAdapter.h"
#include "codecs/SequentialInAdapter.h"
#include "codecs/core/CoreTypes.h"

namespace selvane {

// A failed stream call's own result comes first (progress, output, then the
// input when the core stopped on a read error); a clean stop that missed a
// size given in finish mode is a data error; otherwise the core's status.
HRESULT CoreRunResult(core::Status status, const ProgressAdapter &progress, const OutputAdapter &out,
                      const SequentialInAdapter &in, bool finishMode, const uint64_t *inSize, uint64_t inProcessed,
                      const uint64_t *outSize);

} // namespace selvane
