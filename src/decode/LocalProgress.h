// Progress of a whole extraction call as the extraction callback sees it:
// the coders report counts within the current folder, and this adds the
// totals of the folders already done before passing them on.
#pragma once
#include <cstdint>

#include "archive/ArchiveInterfaces.h"
#include "codecs/CodecInterfaces.h"

namespace selvane::NArchive::N7z {

class CLocalProgress : public CMyUnknownImp<ICompressProgressInfo> {
public:
  // `inSizeIsMain` reports packed instead of unpacked bytes as the progress.
  void Init(IProgress *progress, bool inSizeIsMain);
  HRESULT ReportRatio(const uint64_t *inSize, const uint64_t *outSize) override;
  // Reports the totals of the folders done so far.
  HRESULT SetCur() { return ReportRatio(nullptr, nullptr); }

  uint64_t inSize = 0;   // packed bytes of the folders done
  uint64_t outSize = 0;  // unpacked bytes of the folders done

private:
  CMyComPtr<IProgress> progress_;
  CMyComPtr<ICompressProgressInfo> ratioProgress_;
  bool inSizeIsMain_ = false;
};

} // namespace selvane::NArchive::N7z
