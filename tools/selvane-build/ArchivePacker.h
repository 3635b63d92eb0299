// `selvane-build --from`: packs a folder into a 7z archive, folder by folder
// (planned by PackPlan), through the coder stages, and writes the header
// (LZMA-packed, and encrypted with --encrypt-names) and the signature header.
#pragma once
#include <cstdint>

#include "ArchiveOutput.h"
#include "PackOptions.h"

namespace selvane::build {

struct PackSummary {
  uint64_t files = 0;
  uint64_t bytes = 0;        // of file data
  uint64_t archiveSize = 0;  // everything written
};

// Throws PackError for problems with the input (links, unreadable or
// changing files), std::runtime_error for failures of the encoders or the
// system, std::bad_alloc.
PackSummary PackFolder(const PackOptions &options, ArchiveOutput &out);

} // namespace selvane::build
