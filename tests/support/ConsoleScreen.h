// What a terminal shows of the program's output.
#pragma once
#include <string>

namespace selvane::test {

// A carriage return starts the line over, so the percent line and its
// erasure leave nothing behind.
std::string Visible(const std::string &bytes);

} // namespace selvane::test
