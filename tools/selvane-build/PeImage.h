// The headers of a PE executable that matter for rewriting its resources:
// the optional header's sizes and alignments, the data directories and the
// section table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace selvane::build {

struct PeSection {
  size_t headerOffset = 0;  // where its 40-byte header sits in the file
  std::string name;
  uint32_t virtualSize = 0;
  uint32_t virtualAddress = 0;
  uint32_t rawSize = 0;
  uint32_t rawPointer = 0;
  uint32_t characteristics = 0;
};

// Data directory slots used here.
constexpr int kDirectoryResource = 2;
constexpr int kDirectoryCertificate = 4;

class PeImage {
public:
  // Reads and checks the headers of `bytes`; false with a reason when they
  // do not describe a PE executable.
  bool Parse(const std::string &bytes, std::string &error);

  uint32_t SectionAlignment() const { return sectionAlignment_; }
  uint32_t FileAlignment() const { return fileAlignment_; }
  uint32_t SizeOfHeaders() const { return sizeOfHeaders_; }
  const std::vector<PeSection> &Sections() const { return sections_; }
  // Offset of the first byte after the section table.
  size_t SectionTableEnd() const { return sectionTableOffset_ + 40 * sections_.size(); }
  // End of the last section's raw data: the stub proper, without overlay.
  uint32_t RawEnd() const;
  // First address after the memory image of every section but `except`.
  uint32_t VirtualEnd(const PeSection *except = nullptr) const;

  uint32_t DirectoryRva(int index) const;
  uint32_t DirectorySize(int index) const;
  // File offset of `size` bytes at `rva`, when they lie in one section's raw data.
  bool RvaToOffset(uint32_t rva, uint32_t size, size_t &offset) const;

  // Header edits on a copy of the bytes that were parsed.
  void SetDirectory(std::string &bytes, int index, uint32_t rva, uint32_t size) const;
  void SetSizeOfImage(std::string &bytes, uint32_t size) const;
  void AddToSizeOfInitializedData(std::string &bytes, int64_t delta) const;
  void ClearChecksum(std::string &bytes) const;
  void SetNumberOfSections(std::string &bytes, uint16_t count) const;
  void ClearSymbolTable(std::string &bytes) const;
  bool HasSymbolTable() const { return symbolTablePointer_ != 0; }

private:
  size_t coffOffset_ = 0;
  size_t optionalOffset_ = 0;
  size_t directoryOffset_ = 0;
  uint32_t directoryCount_ = 0;
  size_t sectionTableOffset_ = 0;
  uint32_t sectionAlignment_ = 0;
  uint32_t fileAlignment_ = 0;
  uint32_t sizeOfHeaders_ = 0;
  uint32_t symbolTablePointer_ = 0;
  std::vector<uint32_t> directoryRva_, directorySize_;
  std::vector<PeSection> sections_;
};

} // namespace selvane::build
