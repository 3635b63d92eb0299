// The text listing of a read configuration.
#include "installer/config/ConfigurationListing.h"

#include "base/Text.h"

namespace selvane {

// Turns each key and value into UTF-8 and escapes it byte by byte, so a tab becomes %09 and "%"
// becomes %25 while multi-byte characters pass through; ListMap can then count on one line per
// entry.
static std::string Escape(const UString &text) {
  std::string out;
  for (unsigned char c : Utf16ToUtf8(text)) {
    if (c < 0x20 || c == 0x7F || c == '%') {
      out += '%';
      out += HexDigits(c, 2);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

static void ListMap(const TextMap &map, std::string &out) {
  for (const auto &entry : map) out += Escape(entry.first) + "=" + Escape(entry.second) + "\n";
}

std::string ListConfiguration(const TextMap &store, const ShortcutEntries &shortcuts) {
  std::string out = "[Application]\n";
  ListMap(store, out);
  // An entry without fields still gets its header, so the headers match the number of shortcuts.
  for (const auto &entry : shortcuts) {
    out += "[Shortcut]\n";
    ListMap(*entry, out);
  }
  return out;
}

} // namespace selvane
