// Whole pages from the operating system, and what the machine has to offer
// (processors and memory) for sizing decoder threads.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::platform {

// Null on failure. Large buffers come from here so they do not fragment the heap.
void *AllocatePages(size_t size);
void FreePages(void *p, size_t size);

// Processors this process may run on (at least 1).
uint32_t ProcessorCount();
// Physical memory in bytes; a conservative guess when the system cannot tell.
uint64_t PhysicalMemorySize();

} // namespace selvane::platform
