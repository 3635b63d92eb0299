// Command-line quoting by the rules of the Microsoft C runtime.
#include "installer/actions/CommandLineQuoting.h"

namespace selvane {

UString QuoteProgram(const UString &path) { return u"\"" + path + u"\""; }

UString QuoteArgument(const UString &text) {
  UString out = u"\"";
  size_t backslashes = 0;
  for (char16_t c : text) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; elsewhere
    // they stand for themselves.
    out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, u'\\');
  out += u'"';
  return out;
}

} // namespace selvane
