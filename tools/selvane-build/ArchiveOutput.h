// Where the packer writes an archive: appended in order, with the archive's
// first bytes (the signature header) written again once the header's place
// and CRC are known.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::build {

class ArchiveOutput {
public:
  virtual ~ArchiveOutput() = default;
  // Appends; throws on failure.
  virtual void Write(const void *data, size_t size) = 0;
  // Writes over bytes already appended, `offset` counted from the archive's
  // first byte; throws on failure.
  virtual void Rewrite(uint64_t offset, const void *data, size_t size) = 0;
};

} // namespace selvane::build
