// Shell shortcuts (.lnk files) through the shell-link object of the system.
#pragma once
#include <cstdint>
#include <optional>

#include "base/Text.h"

namespace selvane::platform {

constexpr int kShowNormal = 1;  // SW_SHOWNORMAL

// Writes a shortcut at `linkPath` (replacing an existing one) pointing at
// `targetPath`. Optional settings are applied only when given; the show
// command only when not 0, the hot key only when its low 16 bits are not 0.
// True when the link was handed to the system to save.
bool CreateShellLink(const UString &linkPath, const UString &targetPath,
                     const std::optional<UString> &description, const std::optional<UString> &iconPath,
                     int showCommand, uint32_t hotKey, const std::optional<UString> &workingFolder,
                     const std::optional<UString> &arguments);

} // namespace selvane::platform
