// getrandom where the kernel has it; /dev/urandom where it does not.
#include "platform/SystemRandom.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace selvane::platform {
namespace {

// Fills the caller's buffer completely or reports failure: FillSystemRandom advances through it
// with getrandom and, on an error other than EINTR, hands only the unfilled rest to ReadDevice.
bool ReadDevice(uint8_t *p, size_t size) {
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  while (size > 0) {
    const ssize_t got = read(fd, p, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    p += got;
    size -= static_cast<size_t>(got);
  }
  close(fd);
  // Zero left is the sole success; end of file or a read error leaves size above zero.
  return size == 0;
}

} // namespace

bool FillSystemRandom(void *data, size_t size) {
  uint8_t *p = static_cast<uint8_t *>(data);
  while (size > 0) {
    const ssize_t got = getrandom(p, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadDevice(p, size);
    p += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

} // namespace selvane::platform
