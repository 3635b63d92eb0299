#include "console/StdOutStream.h"

#include <cstring>
#include <string>

#include "platform/FileSystem.h"

namespace selvane {

CStdOutStream *g_StdStream = nullptr;
CStdOutStream *g_ErrStream = nullptr;

CStdOutStream &StdOut() {
  static CStdOutStream stream(CStdOutStream::Target::Output);
  return stream;
}

CStdOutStream &StdErr() {
  static CStdOutStream stream(CStdOutStream::Target::Error);
  return stream;
}

void CStdOutStream::WriteBytes(const void *data, size_t size) {
  const uint8_t *p = static_cast<const uint8_t *>(data);
  if (capture_) {
    capture_->append(reinterpret_cast<const char *>(p), size);
    return;
  }
  while (size) {
    const uint32_t chunk = size > (1u << 15) ? (1u << 15) : static_cast<uint32_t>(size);
    uint32_t written = 0;
    const bool ok = target_ == Target::Output ? platform::WriteStandardOutput(p, chunk, written)
                                              : platform::WriteStandardError(p, chunk, written);
    if (!ok || written == 0) return;  // a closed console is not worth failing over
    p += written;
    size -= written;
  }
}

CStdOutStream &CStdOutStream::operator<<(const char *text) {
  WriteBytes(text, std::strlen(text));
  return *this;
}

CStdOutStream &CStdOutStream::operator<<(const AString &text) {
  WriteBytes(text.data(), text.size());
  return *this;
}

CStdOutStream &CStdOutStream::operator<<(const UString &text) { return *this << platform::ToConsoleText(text); }

CStdOutStream &CStdOutStream::operator<<(char c) {
  WriteBytes(&c, 1);
  return *this;
}

CStdOutStream &CStdOutStream::operator<<(uint64_t value) { return *this << std::to_string(value); }
CStdOutStream &CStdOutStream::operator<<(int32_t value) { return *this << std::to_string(value); }

} // namespace selvane
