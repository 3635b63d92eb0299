// The configuration document stored when an installer is built without one.
#pragma once
#include <string>

namespace selvane {

// 737 bytes: CRLF line ends, two-space indentation, the nine standard keys
// with their default values in CDATA sections and an empty ShortcutConfig.
const std::string &DefaultConfigurationDocument();

} // namespace selvane
