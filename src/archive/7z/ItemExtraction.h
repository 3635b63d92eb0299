// The extraction operation of the 7z handler: decodes the folders holding
// the requested items and reports every item to the extraction callback.
#pragma once
#include <cstdint>

#include "archive/7z/ArchiveDatabase.h"
#include "archive/ArchiveInterfaces.h"

namespace selvane::NArchive::N7z {

// The handler's settings and password state that extraction works with.
struct ExtractionSettings {
  uint32_t numThreads = 1;
  uint64_t memLimit = 0;
  bool checkCrc = true;
};

struct PasswordState {
  bool encrypted = false;
  bool passwordDefined = false;
  UString password;
};

// `indices` ascending; `count` 0xFFFFFFFF means every item.
HRESULT ExtractItems(IInStream *archiveStream, const ArchiveDatabase &db, const uint32_t *indices, uint32_t count,
                     int32_t testMode, IArchiveExtractCallback *callback, const ExtractionSettings &settings,
                     PasswordState &passwordState);

} // namespace selvane::NArchive::N7z
