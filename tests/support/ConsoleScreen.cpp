// Replaying carriage returns the way a terminal does.
#include "ConsoleScreen.h"

namespace selvane::test {

std::string Visible(const std::string &bytes) {
  std::string shown;
  size_t lineStart = 0;
  for (char c : bytes) {
    if (c == '\r') {
      shown.resize(lineStart);
    } else {
      shown.push_back(c);
      if (c == '\n') lineStart = shown.size();
    }
  }
  return shown;
}

} // namespace selvane::test
