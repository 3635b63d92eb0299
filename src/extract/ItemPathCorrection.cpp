// Item path correction.
#include "extract/ItemPathCorrection.h"

namespace selvane {

static char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// `prefix` must be upper-case ASCII, since only `text` is folded. A text shorter than the prefix
// does not match.
static bool StartsWithAscii(const UString &text, const char *prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= text.size() || AsciiUpper(text[i]) != static_cast<char16_t>(prefix[i])) return false;
  return true;
}

// Digits Windows accepts after COM and LPT: 0-9 and the superscripts 1, 2, 3.
static bool IsDeviceDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'\u00B9' || c == u'\u00B2' || c == u'\u00B3';
}

bool IsReservedDeviceName(const UString &part) {
  size_t prefix = 0;
  // The two longer names are tested before "CON", which would match them too and then fail on the
  // rest, "IN$" or "OUT$".
  if (StartsWithAscii(part, "CONIN$"))
    prefix = 6;
  else if (StartsWithAscii(part, "CONOUT$"))
    prefix = 7;
  else if (StartsWithAscii(part, "CON") || StartsWithAscii(part, "PRN") || StartsWithAscii(part, "AUX") ||
           StartsWithAscii(part, "NUL"))
    prefix = 3;
  else if ((StartsWithAscii(part, "COM") || StartsWithAscii(part, "LPT")) && part.size() > 3 && IsDeviceDigit(part[3]))
    prefix = 4;
  else
    return false;
  // What follows the device name decides: "nul .txt" is reserved, while "console" and "COM10" are
  // not.
  size_t i = prefix;
  while (i < part.size() && part[i] == u' ') ++i;
  return i == part.size() || part[i] == u'.';
}

static bool IsIllegalNameChar(char16_t c) {
  if (c < 0x20) return true;
  switch (c) {
  case u'"': case u'*': case u'/': case u':': case u'<': case u'>': case u'?': case u'\\': case u'|':
    return true;
  default:
    return false;
  }
}

UString CorrectPathPart(const UString &part) {
  // This must precede the trailing-dot step, which would turn ".." into "__" and keep it as a
  // folder.
  if (part == u"." || part == u"..") return UString();
  UString result = part;
  for (char16_t &c : result)
    if (IsIllegalNameChar(c)) c = u'_';
  // Works backwards until another character appears, so "a. ." becomes "a___".
  for (size_t i = result.size(); i > 0 && (result[i - 1] == u'.' || result[i - 1] == u' '); --i) result[i - 1] = u'_';
  // Tested on the corrected text: "con.txt" becomes "_con.txt", but "con." is already "con_" and
  // needs no prefix.
  if (!result.empty() && IsReservedDeviceName(result)) result.insert(result.begin(), u'_');
  return result;
}

std::vector<UString> CorrectItemPathParts(const std::vector<UString> &parts, bool isFolder) {
  std::vector<UString> corrected;
  for (size_t i = 0; i < parts.size(); ++i) {
    UString part = CorrectPathPart(parts[i]);
    // For a file, {"..", "a", ""} gives {"a", "_"}; for a folder it gives {"a"}.
    const bool isFileName = !isFolder && i + 1 == parts.size();
    if (part.empty() && isFileName) part.push_back(u'_');
    if (!part.empty()) corrected.push_back(std::move(part));
  }
  // Reached only by a file without any parts. A folder may end up with none.
  if (!isFolder && corrected.empty()) corrected.push_back(u"_");
  return corrected;
}

} // namespace selvane
