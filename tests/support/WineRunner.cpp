#include "WineRunner.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>

namespace fs = std::filesystem;

namespace selvane::test {

static void SetDefault(const char *name, const std::string &value) { setenv(name, value.c_str(), 0); }

constexpr const char *kLoader32 = "/usr/lib/wine/wine";
constexpr const char *kLoader64 = "/usr/lib/wine/wine64";

// The kernel runs 32-bit programs (scripts/runs-32bit asks it) and the 32-bit
// loader is installed.
static bool ProductRunsHere() {
  if (!fs::exists(kLoader32)) return false;
  const std::string probe = "'" + (fs::path(SELVANE_SOURCE_DIR) / "scripts" / "runs-32bit").string() + "'";
  return std::system(probe.c_str()) == 0;
}

void EnsureWineEnvironment() {
  static bool done = false;
  if (done) return;
  done = true;
  const fs::path build = fs::path(SELVANE_SOURCE_DIR) / "build";
  const char *exe = std::getenv("SELVANE_EXE");
  if (!exe || !*exe) {
    const bool product = ProductRunsHere();
    setenv("SELVANE_EXE", (build / (product ? "win32" : "win64") / "selvane.exe").c_str(), 1);
    SetDefault("WINE", product ? kLoader32 : kLoader64);
    // The 32-bit loader gets a prefix of its own, made with the 32-bit system files.
    SetDefault("WINEPREFIX", (build / (product ? "wineprefix32" : "wineprefix")).string());
    if (!product) {
      SetDefault("WINEARCH", "win64");
      std::fprintf(stderr, "this machine cannot run 32-bit programs; build/win64/selvane.exe runs in place of "
                           "the 32-bit product\n");
    }
  }
  SetDefault("WINEPREFIX", (build / "wineprefix").string());
  SetDefault("WINE", kLoader64);
  SetDefault("WINEDEBUG", "-all");
  SetDefault("WINELOADER", std::getenv("WINE"));
  SetDefault("WINEDLLOVERRIDES", "mscoree,mshtml=");
  // Shortcuts saved on the desktop or in the start menu would otherwise be
  // mirrored as menu entries and .desktop files in the host's home folder;
  // the shell opens a browser, which stays, for a program name it cannot find.
  for (const char *disabled : {"winemenubuilder.exe", "iexplore.exe"}) {
    const std::string overrides = std::getenv("WINEDLLOVERRIDES");
    if (overrides.find(disabled) == std::string::npos)
      setenv("WINEDLLOVERRIDES", (overrides + ";" + disabled + "=d").c_str(), 1);
  }
  SetDefault("LC_ALL", "C.UTF-8");
  // One server session for the whole run: starts are faster, and a new
  // session would carry out at once the deletions that installers schedule
  // for the next restart. A server kept by scripts/wine-env makes this a no-op.
  SetDefault("WINESERVER", "/usr/lib/wine/wineserver64");
  // The 64-bit loader makes the prefix, so that 64-bit helper programs run
  // in it beside the 32-bit product.
  if (!fs::exists(fs::path(std::getenv("WINEPREFIX")) / "system.reg")) {
    const std::string make = std::string(kLoader64) + " wineboot -i >/dev/null 2>&1; " + std::getenv("WINESERVER") + " -w";
    const int made = std::system(make.c_str());
    static_cast<void>(made);  // a prefix that could not be made fails the first run, which says more
  }
  const std::string keep = std::string(std::getenv("WINESERVER")) + " -p60 </dev/null >/dev/null 2>&1";
  const int status = std::system(keep.c_str());  // fails when a server runs already, which is as good
  static_cast<void>(status);
}

fs::path WindowsExe() {
  EnsureWineEnvironment();
  return fs::path(std::getenv("SELVANE_EXE"));
}

bool WindowsExeIs32Bit() {
  // The machine field of the PE header: 0x014C is i386.
  std::ifstream in(WindowsExe(), std::ios::binary);
  unsigned char header[0x40] = {};
  if (!in.read(reinterpret_cast<char *>(header), sizeof header)) return false;
  const uint32_t pe = header[0x3C] | header[0x3D] << 8 | header[0x3E] << 16 | uint32_t{header[0x3F]} << 24;
  unsigned char machine[2] = {};
  return in.seekg(pe + 4) && in.read(reinterpret_cast<char *>(machine), 2) && machine[0] == 0x4C && machine[1] == 0x01;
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
