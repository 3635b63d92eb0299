// A hint that a line will be read soon, for loads that would otherwise miss
// the caches on the decoders' critical paths.
#pragma once

namespace selvane::core {

// Spelled out on x86 because the compiler emits nothing for a prefetch when
// the target may lack SSE, as the 32-bit Windows build's does (it names no
// newer processor). The instruction is safe there: the oldest Windows the
// program supports takes updates only on processors with SSE2. One form for
// both x86 builds, so the tests run the one the product ships.
inline void Prefetch(const void *p) {
#if defined(__i386__) || defined(__x86_64__)
  __asm__("prefetcht0 %0" : : "m"(*static_cast<const char *>(p)));
#else
  __builtin_prefetch(p);
#endif
}

} // namespace selvane::core
