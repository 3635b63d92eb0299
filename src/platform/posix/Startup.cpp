#include "platform/Startup.h"

#include <unistd.h>

#include <climits>
#include <vector>

namespace selvane::platform {

static std::vector<std::string> gArguments;

void RememberArguments(int argc, char **argv) { gArguments.assign(argv, argv + argc); }

bool IsNtPlatform() { return true; }
void HardenDllSearch() {}
void UseOemCodePageForFileApis() {}

UString ProcessCommandLine() {
  // Rebuild a command line the tokenizer cuts back into the same words
  // (arguments holding quotes cannot be represented; there is no escape).
  std::string line;
  for (const std::string &arg : gArguments) {
    if (!line.empty()) line.push_back(' ');
    const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    if (quote) line.push_back('"');
    line += arg;
    if (quote) line.push_back('"');
  }
  return Utf8ToUtf16(line);
}

bool GetOwnModulePath(UString &path) {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return false;
  path = Utf8ToUtf16(std::string(buf, static_cast<size_t>(n)));
  return true;
}

} // namespace selvane::platform
