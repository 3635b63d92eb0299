// The extraction operation of the 7z handler: groups the requested items
// into runs that lie in one folder, decodes each folder once, cuts its bytes
// into CRC-checked items and reports every item to the extraction callback.
#pragma once
#include <cstdint>

#include "archive/7z/ArchiveDatabase.h"
#include "archive/ArchiveInterfaces.h"
#include "decode/FolderDecoder.h"

namespace selvane::NArchive::N7z {

// `indices` ascending; `count` 0xFFFFFFFF means every item (then `indices`
// is ignored). An index beyond the items gives E_INVALIDARG before any call
// of the callback. Item failures are reported to the callback; the result is
// a failure only when extraction had to stop (user break, a failing
// callback or item stream, out of memory).
HRESULT ExtractItems(IInStream *archiveStream, const ArchiveDatabase &db, const uint32_t *indices, uint32_t count,
                     int32_t testMode, IArchiveExtractCallback *callback, const ExtractionSettings &settings,
                     PasswordState &passwordState);

} // namespace selvane::NArchive::N7z
