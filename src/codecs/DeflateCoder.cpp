// Runs the core Deflate decoder over the coder's streams and picks the
// result code: a stream or progress failure as itself, else the core's.
#include "codecs/DeflateCoder.h"

#include <new>

#include "codecs/CoreStatus.h"
#include "codecs/OutputAdapter.h"
#include "codecs/ProgressAdapter.h"
#include "codecs/SequentialInAdapter.h"

namespace selvane::NCompress::NDeflate {

HRESULT CDecoder::Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *,
                       const uint64_t *outSize, ICompressProgressInfo *progress) {
  inProcessed_ = 0;
  if (!core_) {
    core_.reset(new (std::nothrow) core::DeflateDecoder(variant_));
    if (!core_) return kOutOfMemory;
  }
  SequentialInAdapter in(inStream);
  OutputAdapter out(outStream);
  ProgressAdapter progressAdapter(progress);
  core::DeflateLimits limits;
  limits.outSize = outSize;
  limits.finishExact = finishMode_;
  const core::Status status = core_->Decode(&in, &out, limits, progress ? &progressAdapter : nullptr);
  inProcessed_ = core_->InProcessed();

  if (progressAdapter.LastResult() != kOk) return progressAdapter.LastResult();
  if (out.LastResult() != kOk) return out.LastResult();
  if (in.LastResult() != kOk) return in.LastResult();
  return ResultFromCoreStatus(status);
}

} // namespace selvane::NCompress::NDeflate
