// Progress of a folder whose main coder cannot tell how much packed input it
// has consumed exactly (it reads the output of a non-filter coder): only the
// output count is passed on, so the ratio never shows a misleading input count.
#pragma once
#include "codecs/CodecInterfaces.h"

namespace selvane::NArchive::N7z {

class CDecProgress : public CMyUnknownImp<ICompressProgressInfo> {
public:
  explicit CDecProgress(ICompressProgressInfo *progress) : progress_(progress) {}
  HRESULT ReportRatio(const uint64_t *, const uint64_t *outSize) override {
    return progress_->ReportRatio(nullptr, outSize);
  }

private:
  CMyComPtr<ICompressProgressInfo> progress_;
};

} // namespace selvane::NArchive::N7z
