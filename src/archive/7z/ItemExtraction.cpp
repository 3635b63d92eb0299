// Stand-in for folder extraction until the folder decoder and the folder
// output stream are built; delete this file when the real ExtractItems lands.
#include "archive/7z/ItemExtraction.h"

namespace selvane::NArchive::N7z {

HRESULT ExtractItems(IInStream *, const ArchiveDatabase &, const uint32_t *, uint32_t, int32_t,
                     IArchiveExtractCallback *, const ExtractionSettings &, PasswordState &) {
  return kNotImpl;
}

} // namespace selvane::NArchive::N7z
