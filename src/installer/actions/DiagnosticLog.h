// The diagnostic log: printf-style lines appended, in UTF-16 with a
// byte-order mark, to <log folder><executable name>.txt, but only while the
// marker file <log folder>Wrenfold.log exists. Every failure is silent.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "base/Text.h"
#include "installer/actions/InstallerSystem.h"

namespace selvane {

// One argument of a log format: a text for %s, a number for %d and %u.
struct LogArgument {
  LogArgument(const UString &t) : text(&t) {}
  LogArgument(const char16_t *t) : literal(t) {}
  template <typename N, typename = std::enable_if_t<std::is_integral_v<N>>>
  LogArgument(N n) : number(static_cast<int64_t>(n)) {}
  const UString *text = nullptr;
  const char16_t *literal = nullptr;
  int64_t number = 0;
};

// Formats like the wide printf family for the directives the installer uses:
// %s, %d, %u and %%; anything else is copied as it stands. A directive without
// its argument produces nothing.
UString FormatLogText(const UString &format, std::initializer_list<LogArgument> arguments);

class DiagnosticLog {
public:
  // Logs of the running executable in `folder` (ending with a separator).
  DiagnosticLog(InstallerSystem &system, UString folder);

  // The process's log in the fixed folder, through the real system.
  static DiagnosticLog &Process();

  void Write(const UString &format, std::initializer_list<LogArgument> arguments);

  // Message limit in UTF-16 code units; longer messages are cut.
  static constexpr size_t kMaxMessage = 1023;

private:
  InstallerSystem &system_;
  UString folder_;
};

// Appends one line to the process's diagnostic log when logging is enabled.
template <typename... Args>
void WriteDiagnosticLog(const UString &format, const Args &...args) {
  DiagnosticLog::Process().Write(format, {LogArgument(args)...});
}

} // namespace selvane
