// Stand-in for the folder decoder until the coder mixer is linked: every
// folder is an unsupported feature, so encoded headers and additional
// streams fail cleanly with the unsupported-feature flag. Delete this file
// when the real DecodeFolder is built.
#include "archive/7z/FolderDecoding.h"

namespace selvane::NArchive::N7z {

HRESULT DecodeFolder(IInStream *, uint64_t, const FolderTable &, uint32_t, const uint64_t *, int32_t,
                     ISequentialOutStream *, ICompressProgressInfo *, bool &dataAfterEnd, ICryptoGetTextPassword *,
                     bool &, bool &, UString &, bool, uint32_t, uint64_t) {
  dataAfterEnd = false;
  return kNotImpl;
}

} // namespace selvane::NArchive::N7z
