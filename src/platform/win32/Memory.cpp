/*
 * Takes pages of memory straight from Windows and reports how many processors and how much memory
 * this process can use, with a fallback figure when a query fails.
 */
#include "platform/Memory.h"

#include <windows.h>

namespace selvane::platform {

void *AllocatePages(size_t size) { return VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE); }

// MEM_RELEASE frees the whole reservation and requires a size of 0, so the size argument is
// ignored; p must be the exact address AllocatePages returned.
void FreePages(void *p, size_t) { VirtualFree(p, 0, MEM_RELEASE); }

uint32_t ProcessorCount() {
  DWORD_PTR processMask = 0, systemMask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
    uint32_t n = 0;
    // Each step clears the lowest set bit, so the loop counts the processors this process may run
    // on: 1011 becomes 1010, 1000, then 0, giving 3.
    for (; processMask; processMask &= processMask - 1) ++n;
    if (n) return n;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors ? info.dwNumberOfProcessors : 1;
}

uint64_t PhysicalMemorySize() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status)) return uint64_t{1} << 30;
  // A 32-bit process cannot use more than its address space, whatever the machine has.
  const uint64_t addressSpace = status.ullTotalVirtual;
  return status.ullTotalPhys < addressSpace ? status.ullTotalPhys : addressSpace;
}

} // namespace selvane::platform
