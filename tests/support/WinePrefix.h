// Where the Wine prefix keeps what Windows programs see: host paths of drive
// C:, of the special folders an installer writes into, and of any Windows
// path on C: or Z:, so tests can check and clean up results from Linux.
#pragma once
#include <filesystem>
#include <string>

namespace selvane::test {

// $WINEPREFIX, or the prefix inside build/ of this checkout (EnsureWineEnvironment).
std::filesystem::path WinePrefixDir();
// The host path of a Windows path on drive C: (the prefix's drive_c) or on
// Z: (the host's root). Other drives are not mapped and give an empty path.
std::filesystem::path HostPath(const std::string &windowsPath);
// The inverse: C:\... for a host path inside drive_c, else Z:\... (WinePath).
std::string WindowsPathOf(const std::filesystem::path &host);

// The special folders of the prefix's user as the program under test sees them.
struct WineFolders {
  static std::filesystem::path AppData();        // C:\users\<user>\AppData\Roaming
  static std::filesystem::path ProgramFiles();   // C:\Program Files, or (x86) for a 32-bit program
  static std::filesystem::path CommonDesktop();  // C:\users\Public\Desktop
  static std::filesystem::path CommonPrograms(); // C:\ProgramData\Microsoft\Windows\Start Menu\Programs
  static std::filesystem::path QuickLaunch();    // AppData\Microsoft\Internet Explorer\Quick Launch
  static std::filesystem::path Temp();           // C:\users\<user>\Temp
  static std::filesystem::path LogFolder();      // C:\log
};

} // namespace selvane::test
