// Result selection of the BZip2 decoder: a failing stream call's own code
// comes first, then the core's status, then the finish-mode size checks.
#include "codecs/BZip2Coder.h"

#include "codecs/CoreRunResult.h"
#include "codecs/OutputAdapter.h"
#include "codecs/ProgressAdapter.h"
#include "codecs/SequentialInAdapter.h"

namespace selvane::NCompress::NBZip2 {

HRESULT CDecoder::Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *inSize,
                       const uint64_t *outSize, ICompressProgressInfo *progress) {
  SequentialInAdapter in(inStream);
  OutputAdapter out(outStream);
  ProgressAdapter progressAdapter(progress);
  core::BZip2DecodeOptions options;
  options.numThreads = numThreads_;
  options.memLimit = memLimit_;
  options.outSize = outSize;
  options.finishMode = finishMode_;
  const core::BZip2DecodeResult res = core_.Decode(&in, &out, progress ? &progressAdapter : nullptr, options);
  inProcessed_ = res.inProcessed;

  return CoreRunResult(res.status, progressAdapter, out, in, finishMode_, inSize, inProcessed_, outSize);
}

} // namespace selvane::NCompress::NBZip2
