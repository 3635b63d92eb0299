// Which branch filter suits a file, told by its header (PE, ELF or Mach-O
// and the machine type there), never by its name.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::build {

enum class ExecutableKind { kNone, kX86, kArm64 };

// `head` is the file's first `size` bytes (4 KiB are enough for any header
// this looks at; fewer for short files).
ExecutableKind ClassifyExecutable(const uint8_t *head, size_t size);

// How many leading bytes ClassifyExecutable wants.
constexpr size_t kExecutableHeadSize = 4096;

} // namespace selvane::build
