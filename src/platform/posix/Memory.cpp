/*
 * Maps private, zero-filled pages and reports the processors and memory of the machine. FreePages
 * needs the size that AllocatePages was given, and both queries have a fallback, so neither
 * returns zero.
 */
#include "platform/Memory.h"

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

namespace selvane::platform {

void *AllocatePages(size_t size) {
  void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void FreePages(void *p, size_t size) { munmap(p, size); }

uint32_t ProcessorCount() {
  cpu_set_t set;
  // The affinity mask counts only processors this process may run on.
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<uint32_t>(n);
  }
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<uint32_t>(n) : 1;
}

uint64_t PhysicalMemorySize() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return uint64_t{1} << 30;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

} // namespace selvane::platform
