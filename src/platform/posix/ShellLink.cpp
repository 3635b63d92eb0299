// POSIX has no shell links; creating one always fails and writes nothing.
#include "platform/ShellLink.h"

namespace selvane::platform {

bool CreateShellLink(const UString &, const UString &, const std::optional<UString> &,
                     const std::optional<UString> &, int, uint32_t, const std::optional<UString> &,
                     const std::optional<UString> &) {
  return false;
}

} // namespace selvane::platform
