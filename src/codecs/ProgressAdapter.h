// Lets codec-core code report progress through ICompressProgressInfo.
#pragma once
#include "codecs/CodecInterfaces.h"
#include "codecs/core/CoreTypes.h"

namespace selvane {

class ProgressAdapter final : public core::ProgressSink {
public:
  // `progress` may be null (nothing is reported); it is not referenced, the
  // coder's caller keeps it alive for the call.
  explicit ProgressAdapter(ICompressProgressInfo *progress) : progress_(progress) {}

  // A count of all ones reaches the progress as "unknown" (null). A failing
  // report is kept so the coder can return it instead of the core's status.
  core::Status Progress(uint64_t inSize, uint64_t outSize) override;

  HRESULT LastResult() const { return result_; }

private:
  ICompressProgressInfo *progress_;
  HRESULT result_ = kOk;
};

} // namespace selvane
