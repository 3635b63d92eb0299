// The archive reader's CRC-32 is the codec core's sliced implementation.
#include "archive/7z/ArchiveCrc.h"

#include "codecs/core/Crc32.h"

namespace selvane::NArchive::N7z {

uint32_t ArchiveCrc(const void *data, size_t size) { return core::Crc32(data, size); }

} // namespace selvane::NArchive::N7z
