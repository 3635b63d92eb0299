// The percent line.
#include "console/PercentLine.h"

#include <string>

#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace selvane {

// Clears the values but not `shown_`, so a line still on screen can be erased later.
void PercentLine::Reset() {
  total = kUnknownTotal;
  completed = 0;
  files = 0;
  command.clear();
  fileName.clear();
}

AString PercentLine::BuildLine() const {
  AString number;
  if (total == kUnknownTotal) {
    number = std::to_string(completed >> 20) + "M";
  } else {
    // completed * 100 without overflow for totals near 2^64.
    const uint64_t percent = total == 0 ? 0 : completed / total * 100 + completed % total * 100 / total;
    number = std::to_string(percent) + "%";
  }
  // Pads the number to four characters so the text after it stays in place: "7%" gets two leading
  // spaces.
  AString line = number.size() < 4 ? AString(4 - number.size(), ' ') + number : number;
  if (files != 0) line += " " + std::to_string(files);
  if (!command.empty()) line += " " + command;
  if (fileName.empty() || line.size() >= kMaxLineLength) return line;

  UString name = fileName;
  for (char16_t &c : name)
    if (c == u'\n') c = u' ';
  const AString full = platform::ToConsoleText(name);
  if (line.size() + 1 + full.size() <= kMaxLineLength) return line + " " + full;
  // Remove the middle of the name until the line fits.
  size_t n = full.size();
  // Each round drops about an eighth of the kept characters, then one at a time below 8. With a
  // 4-character line and a 100-character name, n goes 88, 77, 68; 68 plus the 3-character " . "
  // gives 4 + 1 + 71 = 76, which fits.
  while (n > 0) {
    n = n < 8 ? n - 1 : n - n / 8;
    const size_t head = n / 2;
    const AString shortened = full.substr(0, head) + " . " + full.substr(full.size() - (n - head));
    if (line.size() + 1 + shortened.size() <= kMaxLineLength) return line + " " + shortened;
  }
  return line;
}

void PercentLine::Erase() {
  if (shown_.empty()) return;
  *stream_ << "\r" << AString(shown_.size(), ' ') << "\r";
  shown_.clear();
}

void PercentLine::Draw() {
  uint32_t now = 0;
  if (useInterval_) {
    now = platform::TickCount();
    // The limits apply only while a line is shown, so the first draw after Erase is immediate. The
    // unsigned subtraction stays correct when the tick counter wraps past zero.
    if (!shown_.empty() && (now - lastTick_ < kUpdateIntervalMs || Current() == shownState_)) return;
  }
  const AString line = BuildLine();
  if (line != shown_) {
    Erase();
    *stream_ << line;
    shown_ = line;
  }
  shownState_ = Current();
  lastTick_ = now;
}

} // namespace selvane
