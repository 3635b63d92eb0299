// The system's preferred random generator (BCryptGenRandom).
#include "platform/SystemRandom.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdint>

namespace selvane::platform {

bool FillSystemRandom(void *data, size_t size) {
  uint8_t *p = static_cast<uint8_t *>(data);
  while (size > 0) {
    // Pieces of at most 1 MiB keep the cast to ULONG exact: 2.5 MiB takes three calls, of 1, 1 and
    // 0.5 MiB. A size of 0 succeeds without a call.
    const ULONG chunk = size > (1u << 20) ? (1u << 20) : static_cast<ULONG>(size);
    // Earlier pieces stay written on failure, so the caller must not use the buffer.
    if (BCryptGenRandom(nullptr, p, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return false;
    p += chunk;
    size -= chunk;
  }
  return true;
}

} // namespace selvane::platform
