// Diagnostic log lines: "[year-month-day hour-minute-second]:message", CR LF.
#include "installer/actions/DiagnosticLog.h"

#include <string>

#include "platform/SpecialFolders.h"

namespace selvane {

// Turns printf-like calls into timestamped UTF-16 lines in a log file. Write checks the marker
// file first, formats and cuts the message, then puts the time in front and appends everything in
// one call. The marker is looked up on each call, so logging can be switched on or off while the
// process runs.
UString FormatLogText(const UString &format, std::initializer_list<LogArgument> arguments) {
  UString out;
  auto next = arguments.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    // A percent sign that ends the format has no directive letter after it and is copied, so
    // "100%" stays whole.
    if (c != u'%' || i + 1 == format.size()) {
      out += c;
      continue;
    }
    const char16_t d = format[++i];
    if (d == u'%') {
      out += u'%';
    } else if (d == u's' || d == u'd' || d == u'u') {
      if (next == arguments.end()) continue;
      const LogArgument &a = *next++;
      // A number given to %s leaves both pointers null and yields an empty text.
      if (d == u's') out += a.text ? *a.text : a.literal ? UString(a.literal) : UString();
      else out += AsciiToUString(std::to_string(a.number).c_str());
    } else {
      out += c;
      out += d;
    }
  }
  return out;
}

DiagnosticLog::DiagnosticLog(InstallerSystem &system, UString folder) : system_(system), folder_(std::move(folder)) {}

DiagnosticLog &DiagnosticLog::Process() {
  static DiagnosticLog log(InstallerSystem::Platform(), platform::DiagnosticLogFolder());
  return log;
}

// Low byte first, so the byte-order mark U+FEFF becomes FF FE.
static void AppendUtf16(std::string &bytes, const UString &text) {
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
}

void DiagnosticLog::Write(const UString &format, std::initializer_list<LogArgument> arguments) {
  if (!system_.PathExists(folder_ + u"Wrenfold.log")) return;
  const UString exe = system_.GetModulePath(nullptr);
  const size_t sep = exe.find_last_of(u"\\/");
  const UString logPath = folder_ + (sep == UString::npos ? exe : exe.substr(sep + 1)) + u".txt";

  UString message = FormatLogText(format, arguments);
  // The limit covers the message alone; the time prefix and line end come on top.
  if (message.size() > kMaxMessage) message.resize(kMaxMessage);
  const platform::LocalTime t = system_.CurrentLocalTime();
  std::string line = "[" + std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + " " +
                     std::to_string(t.hour) + "-" + std::to_string(t.minute) + "-" + std::to_string(t.second) + "]:";

  std::string bytes;
  // Only a file about to be created gets the mark; later lines must not repeat it.
  if (!system_.PathExists(logPath)) AppendUtf16(bytes, u"\uFEFF");
  AppendUtf16(bytes, AsciiToUString(line.c_str()) + message + u"\r\n");
  system_.AppendToFile(logPath, bytes);
}

} // namespace selvane
