// List splitting for the configured program, deletion and shortcut lists.
#include "installer/actions/SplitText.h"

namespace selvane {

// Cuts a text at each occurrence of a separator by repeated forward searches.
std::vector<UString> SplitText(const UString &text, const UString &separator) {
  std::vector<UString> pieces;
  // An empty separator would match without advancing and loop forever.
  if (text.empty() || separator.empty()) {
    if (!text.empty()) pieces.push_back(text);
    return pieces;
  }
  size_t pos = 0;
  for (;;) {
    const size_t at = text.find(separator, pos);
    if (at == UString::npos) {
      pieces.push_back(text.substr(pos));
      break;
    }
    pieces.push_back(text.substr(pos, at - pos));
    pos = at + separator.size();
    // For "a;" the position reaches the end here, so no empty piece follows.
    if (pos >= text.size()) break;
  }
  return pieces;
}

} // namespace selvane
