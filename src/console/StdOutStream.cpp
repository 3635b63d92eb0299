/*
 * Turns text, numbers and single characters into output on one of the two standard streams, or
 * appends them to a caller's string when a capture is set. Numbers, characters and C strings are
 * first made into narrow text and share that one path; wide text has its own, because a capture
 * needs it converted. Nothing is held back here, so each write is passed on before the operator
 * returns. The capture string is not owned and must outlive the stream.
 */
#include "console/StdOutStream.h"

#include <string>

#include "platform/ConsoleText.h"
#include "platform/FileSystem.h"

namespace selvane {

CStdOutStream *g_StdStream = nullptr;
CStdOutStream *g_ErrStream = nullptr;

// The stream is built on the first call, so it can be used even while other globals are being
// initialised.
CStdOutStream &StdOut() {
  static CStdOutStream stream(CStdOutStream::Target::Output);
  return stream;
}

CStdOutStream &StdErr() {
  static CStdOutStream stream(CStdOutStream::Target::Error);
  return stream;
}

static platform::StandardStream StreamOf(CStdOutStream::Target target) {
  return target == CStdOutStream::Target::Output ? platform::StandardStream::kOutput
                                                 : platform::StandardStream::kError;
}

CStdOutStream &CStdOutStream::operator<<(const char *text) { return *this << AString(text); }

CStdOutStream &CStdOutStream::operator<<(const AString &text) {
  if (capture_)
    capture_->append(text);
  else
    platform::WriteStandardText(StreamOf(target_), text);
  return *this;
}

// A capture holds what a redirected stream would receive.
CStdOutStream &CStdOutStream::operator<<(const UString &text) {
  if (capture_)
    capture_->append(platform::ToConsoleText(text));
  else
    platform::WriteStandardText(StreamOf(target_), text);
  return *this;
}

CStdOutStream &CStdOutStream::operator<<(char c) { return *this << AString(1, c); }

CStdOutStream &CStdOutStream::operator<<(uint64_t value) { return *this << std::to_string(value); }
CStdOutStream &CStdOutStream::operator<<(int32_t value) { return *this << std::to_string(value); }

} // namespace selvane
