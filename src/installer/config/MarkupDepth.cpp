// The nesting scan: comments and CDATA are skipped whole, other "<?" and "<!"
// constructs up to the first ">" as TinyXML does; quoted attribute values may
// hold ">".
#include "installer/config/MarkupDepth.h"

#include <cstring>

namespace selvane {

int MarkupDepth(const std::string &s) {
  int depth = 0, deepest = 0;
  size_t i = 0;
  auto skipPast = [&](const char *end) {
    const size_t at = s.find(end, i);
    i = at == std::string::npos ? s.size() : at + std::strlen(end);
  };
  while ((i = s.find('<', i)) != std::string::npos) {
    if (s.compare(i, 4, "<!--") == 0) skipPast("-->");
    else if (s.compare(i, 9, "<![CDATA[") == 0) skipPast("]]>");
    else if (s.compare(i, 2, "<?") == 0 || s.compare(i, 2, "<!") == 0) skipPast(">");
    else if (s.compare(i, 2, "</") == 0) {
      --depth;
      skipPast(">");
    } else {
      char quote = 0;
      size_t j = i + 1;
      for (; j < s.size(); ++j) {
        if (quote) {
          if (s[j] == quote) quote = 0;
        } else if (s[j] == '"' || s[j] == '\'') {
          quote = s[j];
        } else if (s[j] == '>') {
          break;
        }
      }
      if (j >= s.size() || s[j - 1] != '/') ++depth;
      if (depth > deepest) deepest = depth;
      i = j;
    }
  }
  return deepest;
}

} // namespace selvane
