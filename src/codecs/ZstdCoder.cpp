// Result selection of the Zstandard decoder: a failing stream call is
// reported as itself, the core's verdict otherwise.
#include "codecs/ZstdCoder.h"

#include <new>

#include "codecs/CoreStatus.h"
#include "codecs/OutputAdapter.h"
#include "codecs/ProgressAdapter.h"
#include "codecs/SequentialInAdapter.h"

namespace selvane::NCompress::NZstd {

HRESULT CDecoder::Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *inSize,
                       const uint64_t *outSize, ICompressProgressInfo *progress) {
  inProcessed_ = 0;
  if (!core_) {
    core_.reset(new (std::nothrow) core::ZstdDecoder());
    if (!core_) return kOutOfMemory;
  }
  SequentialInAdapter in(inStream);
  OutputAdapter out(outStream);
  ProgressAdapter progressAdapter(progress);
  core::Status status = core_->Decode(&in, &out, outSize ? *outSize : core::ZstdDecoder::kNoLimit,
                             progress ? &progressAdapter : nullptr);
  inProcessed_ = core_->InProcessed();

  if (progressAdapter.LastResult() != kOk) return progressAdapter.LastResult();
  if (out.LastResult() != kOk) return out.LastResult();
  if (in.LastResult() != kOk) return in.LastResult();
  // Frames that end before the declared size leave the output incomplete.
  if (status == core::kStatusOk && outSize && *outSize != core_->OutProcessed()) status = core::kStatusDataError;
  if (status == core::kStatusOk && finishMode_ && inSize && *inSize != inProcessed_) status = core::kStatusDataError;
  return ResultFromCoreStatus(status);
}

} // namespace selvane::NCompress::NZstd
