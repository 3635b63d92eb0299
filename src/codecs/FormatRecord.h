// The constant description of one archive format in the format table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "archive/ObjectModel.h"

namespace selvane {

struct IInArchive;

// Returns a new handler whose reference count is still 0.
using CreateHandlerFunc = IInArchive *(*)();
using CreateWriterFunc = IUnknown *(*)();
using IsArchiveFunc = uint32_t (*)(const uint8_t *data, size_t size);

struct FormatRecord {
  uint16_t flags;
  uint8_t classId;
  uint8_t signatureSize;
  uint16_t signatureOffset;
  const uint8_t *signature;  // may be null
  const char *name;
  const char *extensions;     // space-separated
  const char *addExtensions;  // null, or space-separated, paired by position
  CreateHandlerFunc createHandler;
  CreateWriterFunc createWriter;  // always null: archives are only read
  IsArchiveFunc isArchive;        // may be null
};

} // namespace selvane
