/*
 * Three pairs of allocate and free functions, each over its own source of memory. A zero size
 * gives null, and a block must go back through the pair it came from.
 */
#include "codecs/core/CoreTypes.h"

#include <cstdlib>
#include <new>

#include "platform/Memory.h"

namespace selvane::core {

void *PlainAlloc(size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void PlainFree(void *p) { std::free(p); }

void *PageAlloc(size_t size) { return size == 0 ? nullptr : platform::AllocatePages(size); }
void PageFree(void *p, size_t size) {
  if (p) platform::FreePages(p, size);
}

void *AlignedAlloc(size_t size) {
  if (size == 0) return nullptr;
  // AlignedFree must name this same alignment.
  return ::operator new(size, std::align_val_t{128}, std::nothrow);
}
void AlignedFree(void *p) {
  if (p) ::operator delete(p, std::align_val_t{128});
}

} // namespace selvane::core
