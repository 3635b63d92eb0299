// Name access of the archive database.
#include "archive/7z/ArchiveDatabase.h"

#include "codecs/core/ByteOrder.h"

namespace selvane::NArchive::N7z {

const char16_t *ArchiveDatabase::NamePointer(uint32_t fileIndex) const {
  // Offsets are whole 16-bit units into a heap buffer, so the pointer is aligned.
  return reinterpret_cast<const char16_t *>(namesBuffer.data()) + nameOffsets[fileIndex];
}

UString ArchiveDatabase::GetName(uint32_t fileIndex) const {
  const size_t length = NameLengthWithTerminator(fileIndex);
  const uint8_t *p = namesBuffer.data() + nameOffsets[fileIndex] * 2;
  UString name(length - 1, u'\0');
  for (size_t i = 0; i + 1 < length; i++) name[i] = static_cast<char16_t>(core::LoadLe16(p + 2 * i));
  return name;
}

} // namespace selvane::NArchive::N7z
