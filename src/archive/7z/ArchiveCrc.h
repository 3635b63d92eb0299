// The CRC-32 used for signature headers, headers and decoded header folders:
// reflected, polynomial 0xEDB88320, initial value and final XOR all ones.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::NArchive::N7z {

uint32_t ArchiveCrc(const void *data, size_t size);

} // namespace selvane::NArchive::N7z
