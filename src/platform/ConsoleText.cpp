// The byte path of the standard streams, the same on every system.
#include "platform/ConsoleText.h"

#include "platform/FileSystem.h"

namespace selvane::platform {

void WriteStandardBytes(StandardStream stream, const char *data, size_t size) {
  while (size) {
    const uint32_t chunk = size > (1u << 15) ? (1u << 15) : static_cast<uint32_t>(size);
    uint32_t written = 0;
    const bool ok = stream == StandardStream::kOutput ? WriteStandardOutput(data, chunk, written)
                                                      : WriteStandardError(data, chunk, written);
    if (!ok || written == 0) return;
    data += written;
    size -= written;
  }
}

} // namespace selvane::platform
