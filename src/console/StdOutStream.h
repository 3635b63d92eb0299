// Console output streams. Narrow texts are the program's own (stored in
// GBK), wide texts are names, paths and system messages; the platform layer
// writes both as a console or a redirected stream needs them. Writes go
// straight to the system so standard output and standard error keep their
// relative order.
#pragma once
#include <cstdint>

#include "base/Text.h"

namespace selvane {

class CStdOutStream {
public:
  enum class Target { Output, Error };
  explicit CStdOutStream(Target target) : target_(target) {}
  // Collects everything written in `capture` instead (for checking output).
  explicit CStdOutStream(AString *capture) : target_(Target::Output), capture_(capture) {}

  CStdOutStream &operator<<(const char *text);
  CStdOutStream &operator<<(const AString &text);
  CStdOutStream &operator<<(const UString &text);
  CStdOutStream &operator<<(char c);
  CStdOutStream &operator<<(uint64_t value);
  CStdOutStream &operator<<(uint32_t value) { return *this << static_cast<uint64_t>(value); }
  CStdOutStream &operator<<(int32_t value);

private:
  Target target_;
  AString *capture_ = nullptr;
};

// The process-wide output and error streams, set by the program entry.
extern CStdOutStream *g_StdStream;
extern CStdOutStream *g_ErrStream;
CStdOutStream &StdOut();
CStdOutStream &StdErr();

} // namespace selvane
