// POSIX modules: the running executable's path comes from /proc/self/exe.
// Native executables carry no Windows resources, so no resource is ever found.
#include "platform/Module.h"

#include <unistd.h>

namespace selvane::platform {

UString GetModulePath(ModuleHandle module) {
  if (module != nullptr) return UString();
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return UString();
  return Utf8ToUtf16(std::string(buf, static_cast<size_t>(n)));
}

bool LoadModuleResource(ModuleHandle, const UString &, const UString &, std::string &) { return false; }

} // namespace selvane::platform
