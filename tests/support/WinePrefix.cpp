/*
 * Translates between Windows and host paths by way of the prefix's drive_c folder. The special
 * folders are built on WinePrefixDir, which sets up the Wine environment first, so callers need no
 * setup of their own.
 */
#include "WinePrefix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "WineRunner.h"

namespace fs = std::filesystem;

namespace selvane::test {

fs::path WinePrefixDir() {
  // Must come first: a path cannot be built from the null that getenv gives for an unset variable.
  EnsureWineEnvironment();
  return fs::path(std::getenv("WINEPREFIX"));
}

fs::path HostPath(const std::string &windowsPath) {
  if (windowsPath.size() < 2 || windowsPath[1] != ':') return {};
  // Setting bit 0x20 lowers the letter: 'C' (0x43) becomes 'c' (0x63).
  const char drive = static_cast<char>(windowsPath[0] | 0x20);
  fs::path host = drive == 'c' ? WinePrefixDir() / "drive_c" : drive == 'z' ? fs::path("/") : fs::path();
  if (host.empty()) return {};
  std::string rest = windowsPath.substr(2);
  for (char &c : rest)
    if (c == '\\') c = '/';
  // relative_path drops the leading slash; joining an absolute path would discard `host`.
  return (host / fs::path(rest).relative_path()).lexically_normal();
}

std::string WindowsPathOf(const fs::path &host) {
  const fs::path driveC = (WinePrefixDir() / "drive_c").lexically_normal();
  const fs::path full = fs::absolute(host).lexically_normal();
  const fs::path inside = full.lexically_relative(driveC);
  // An empty result or a leading ".." means outside drive_c.
  if (inside.empty() || *inside.begin() == "..") return WinePath(full);
  // "." is drive_c itself and gives "C:\".
  std::string s = "C:\\" + (inside == "." ? std::string() : inside.string());
  for (char &c : s)
    if (c == '/') c = '\\';
  return s;
}

// Wine names the user's folder after the account running it.
static std::string UserName() {
  const passwd *pw = getpwuid(getuid());
  return pw ? pw->pw_name : "root";
}

static fs::path UserFolder() { return WinePrefixDir() / "drive_c" / "users" / UserName(); }

fs::path WineFolders::AppData() { return UserFolder() / "AppData" / "Roaming"; }
fs::path WineFolders::ProgramFiles() {
  // Follows the bitness of the program under test.
  return WinePrefixDir() / "drive_c" / (WindowsExeIs32Bit() ? "Program Files (x86)" : "Program Files");
}
fs::path WineFolders::CommonDesktop() { return WinePrefixDir() / "drive_c" / "users" / "Public" / "Desktop"; }
fs::path WineFolders::CommonPrograms() {
  return WinePrefixDir() / "drive_c" / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs";
}
fs::path WineFolders::QuickLaunch() { return AppData() / "Microsoft" / "Internet Explorer" / "Quick Launch"; }
fs::path WineFolders::Temp() { return UserFolder() / "Temp"; }
fs::path WineFolders::LogFolder() { return WinePrefixDir() / "drive_c" / "log"; }

} // namespace selvane::test
