#include "WineRunner.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace selvane::test {

static void SetDefault(const char *name, const std::string &value) { setenv(name, value.c_str(), 0); }

static void EnsureWineEnvironment() {
  static bool done = false;
  if (done) return;
  done = true;
  SetDefault("WINEPREFIX", (fs::path(SELVANE_SOURCE_DIR) / "build" / "wineprefix").string());
  SetDefault("WINEDEBUG", "-all");
  SetDefault("WINEARCH", "win64");
  SetDefault("WINE", "/usr/lib/wine/wine64");
  SetDefault("WINELOADER", std::getenv("WINE"));
  SetDefault("WINEDLLOVERRIDES", "mscoree,mshtml=");
  // Shortcuts saved on the desktop or in the start menu would otherwise be
  // mirrored as menu entries and .desktop files in the host's home folder.
  const std::string overrides = std::getenv("WINEDLLOVERRIDES");
  if (overrides.find("winemenubuilder") == std::string::npos)
    setenv("WINEDLLOVERRIDES", (overrides + ";winemenubuilder.exe=d").c_str(), 1);
  SetDefault("LC_ALL", "C.UTF-8");
  // One server session for the whole run: starts are faster, and a new
  // session would carry out at once the deletions that installers schedule
  // for the next restart. A server kept by scripts/wine-env makes this a no-op.
  SetDefault("WINESERVER", "/usr/lib/wine/wineserver64");
  const std::string keep = std::string(std::getenv("WINESERVER")) + " -p60 </dev/null >/dev/null 2>&1";
  const int status = std::system(keep.c_str());  // fails when a server runs already, which is as good
  static_cast<void>(status);
}

fs::path WindowsExe() {
  const char *v = std::getenv("SELVANE_EXE");
  return (v && *v) ? fs::path(v) : fs::path(SELVANE_SOURCE_DIR) / "build" / "win64" / "selvane.exe";
}

std::string WinePath(const fs::path &p) {
  std::string s = "Z:" + fs::absolute(p).lexically_normal().string();
  for (char &c : s)
    if (c == '/') c = '\\';
  return s;
}

// The command that runs `exe` under Wine with the test settings.
static std::vector<std::string> WineCommand(const fs::path &exe, const std::vector<std::string> &args) {
  EnsureWineEnvironment();
  std::vector<std::string> argv{std::getenv("WINE"), exe.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

RunResult RunUnderWine(const fs::path &exe, const std::vector<std::string> &args, const RunOptions &options) {
  return RunProgram(WineCommand(exe, args), options);
}

TerminalRun RunUnderWineInTerminal(const fs::path &exe, const std::vector<std::string> &args,
                                   const std::vector<TypedAnswer> &answers, const fs::path &workingDirectory) {
  return RunInTerminal(WineCommand(exe, args), answers, workingDirectory);
}

} // namespace selvane::test
