// PE header parsing with every offset checked against the file.
#include "PeImage.h"

#include <algorithm>

#include "ByteAccess.h"

namespace selvane::build {

// Reads the headers of an executable into offsets and fields, then answers questions about its
// layout and patches header fields in a byte string. Parse has to succeed before the rest is used;
// a failure leaves the fields read so far in place. The later methods do plain 32-bit sums that
// rely on the ranges Parse has checked. The setters write only to the string they are given, so
// the getters go on reporting the parsed values.
static bool Fail(std::string &error, const char *why) {
  error = why;
  return false;
}

// Subtracting 1 flips the lowest set bit and those below it: 0x200 & 0x1FF is 0, but 0x300 & 0x2FF
// is 0x200.
static bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

bool PeImage::Parse(const std::string &b, std::string &error) {
  *this = PeImage();
  if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z') return Fail(error, "no MZ header");
  const size_t pe = Get32(b, 0x3C);
  // The 24 bytes are the 4-byte signature and the 20-byte COFF header, so the COFF reads below
  // stay inside the file. The first test must precede the subtraction, which would wrap for a
  // larger offset.
  if (pe > b.size() || b.size() - pe < 24 || b.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
    return Fail(error, "no PE signature");
  coffOffset_ = pe + 4;
  const uint16_t sectionCount = Get16(b, coffOffset_ + 2);
  symbolTablePointer_ = Get32(b, coffOffset_ + 8);
  const uint16_t optionalSize = Get16(b, coffOffset_ + 16);
  const uint16_t characteristics = Get16(b, coffOffset_ + 18);
  if ((characteristics & 0x0002) == 0) return Fail(error, "not marked as an executable image");
  optionalOffset_ = coffOffset_ + 20;
  if (b.size() - optionalOffset_ < optionalSize || optionalSize < 2) return Fail(error, "optional header cut short");
  const uint16_t magic = Get16(b, optionalOffset_);
  size_t countField;
  // PE32 and PE32+ keep the directory count at different offsets; the other optional header fields
  // used here sit at the same offsets in both.
  if (magic == 0x10B) countField = 92;
  else if (magic == 0x20B) countField = 108;
  else return Fail(error, "unknown optional header kind");
  if (optionalSize < countField + 4) return Fail(error, "optional header too small");
  sectionAlignment_ = Get32(b, optionalOffset_ + 32);
  fileAlignment_ = Get32(b, optionalOffset_ + 36);
  sizeOfHeaders_ = Get32(b, optionalOffset_ + 60);
  directoryCount_ = Get32(b, optionalOffset_ + countField);
  directoryOffset_ = optionalOffset_ + countField + 4;
  // A PE32 optional header of 224 bytes has room for (224 - 92 - 4) / 8 = 16 directories.
  if (directoryCount_ > 16 || (optionalSize - countField - 4) / 8 < directoryCount_)
    return Fail(error, "data directories do not fit the optional header");
  if (directoryCount_ <= kDirectoryResource) return Fail(error, "no resource directory slot");
  if (!IsPowerOfTwo(fileAlignment_) || !IsPowerOfTwo(sectionAlignment_) || fileAlignment_ > sectionAlignment_ ||
      fileAlignment_ > 0x10000)
    return Fail(error, "implausible alignments");
  for (uint32_t i = 0; i < directoryCount_; ++i) {
    directoryRva_.push_back(Get32(b, directoryOffset_ + 8 * i));
    directorySize_.push_back(Get32(b, directoryOffset_ + 8 * i + 4));
  }
  sectionTableOffset_ = optionalOffset_ + optionalSize;
  // The optional header was found to fit the file, so this subtraction cannot wrap.
  if (sectionCount == 0 || (b.size() - sectionTableOffset_) / 40 < sectionCount)
    return Fail(error, "section table missing or cut short");
  if (sizeOfHeaders_ > b.size() || SectionTableEnd() > sizeOfHeaders_) return Fail(error, "headers size inconsistent");
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const size_t h = sectionTableOffset_ + 40 * i;
    PeSection s;
    s.headerOffset = h;
    s.name = b.substr(h, 8);
    // A name that fills all 8 bytes has no terminator; find then returns the end and nothing is
    // erased.
    s.name.erase(std::find(s.name.begin(), s.name.end(), '\0'), s.name.end());
    s.virtualSize = Get32(b, h + 8);
    s.virtualAddress = Get32(b, h + 12);
    s.rawSize = Get32(b, h + 16);
    s.rawPointer = Get32(b, h + 20);
    s.characteristics = Get32(b, h + 36);
    if (s.rawSize != 0 && (s.rawPointer > b.size() || b.size() - s.rawPointer < s.rawSize))
      return Fail(error, "section data beyond the end of the file");
    // Keeps the 32-bit sums in VirtualEnd from wrapping.
    if (static_cast<uint64_t>(s.virtualAddress) + std::max(s.virtualSize, s.rawSize) > 0xFFFFFFFFull)
      return Fail(error, "section address out of range");
    sections_.push_back(s);
  }
  return true;
}

uint32_t PeImage::RawEnd() const {
  // Starting from the headers keeps them in the result even when no section has raw data.
  uint32_t end = sizeOfHeaders_;
  for (const PeSection &s : sections_)
    if (s.rawSize != 0) end = std::max(end, s.rawPointer + s.rawSize);
  return end;
}

uint32_t PeImage::VirtualEnd(const PeSection *except) const {
  uint32_t end = 0;
  // The exception is recognised by address, so it must point into Sections(), not at a copy.
  for (const PeSection &s : sections_)
    if (&s != except) end = std::max(end, s.virtualAddress + std::max(s.virtualSize, s.rawSize));
  return end;
}

uint32_t PeImage::DirectoryRva(int index) const { return directoryRva_[static_cast<size_t>(index)]; }
uint32_t PeImage::DirectorySize(int index) const { return directorySize_[static_cast<size_t>(index)]; }

bool PeImage::RvaToOffset(uint32_t rva, uint32_t size, size_t &offset) const {
  for (const PeSection &s : sections_) {
    // Bounds are tested by subtraction, so a large rva or size cannot wrap. Addresses past the raw
    // data, which exist only in memory, have no file offset.
    if (rva < s.virtualAddress || rva - s.virtualAddress >= s.rawSize) continue;
    const uint32_t inside = rva - s.virtualAddress;
    if (s.rawSize - inside < size) return false;
    offset = static_cast<size_t>(s.rawPointer) + inside;
    return true;
  }
  return false;
}

void PeImage::SetDirectory(std::string &b, int index, uint32_t rva, uint32_t size) const {
  Put32(b, directoryOffset_ + 8 * static_cast<size_t>(index), rva);
  Put32(b, directoryOffset_ + 8 * static_cast<size_t>(index) + 4, size);
}
void PeImage::SetSizeOfImage(std::string &b, uint32_t size) const { Put32(b, optionalOffset_ + 56, size); }
void PeImage::AddToSizeOfInitializedData(std::string &b, int64_t delta) const {
  // A negative delta works through the conversion back to 32 bits: 0x3000 with -0x200 gives
  // 0x2E00.
  Put32(b, optionalOffset_ + 8, static_cast<uint32_t>(Get32(b, optionalOffset_ + 8) + delta));
}
void PeImage::ClearChecksum(std::string &b) const { Put32(b, optionalOffset_ + 64, 0); }
void PeImage::SetNumberOfSections(std::string &b, uint16_t count) const { Put16(b, coffOffset_ + 2, count); }
void PeImage::ClearSymbolTable(std::string &b) const {
  Put32(b, coffOffset_ + 8, 0);
  Put32(b, coffOffset_ + 12, 0);
}

} // namespace selvane::build
