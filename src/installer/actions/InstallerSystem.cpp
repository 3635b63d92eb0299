// The installer's system services, forwarded to the platform layer.
#include "installer/actions/InstallerSystem.h"

#include "platform/FileHelpers.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/ShellLink.h"
#include "platform/SpecialFolders.h"

namespace selvane {

// Passes each system request straight to the matching platform function, adding no checks, retries
// or state of its own. Platform() hands out one shared instance, built at first use, which the
// process's log and actions both hold by reference. Policy such as retrying, fallback names and
// ignoring failures therefore belongs to the callers.
InstallerSystem &InstallerSystem::Platform() {
  static InstallerSystem instance;
  return instance;
}

bool InstallerSystem::StartProcess(const UString &commandLine, bool wait, int32_t timeLimitMs) {
  return platform::StartProcess(commandLine, wait, timeLimitMs);
}
// The number comes back unchanged because OpenWithShell judges it: 32 or less counts as failure
// and leads to its browser fallback.
intptr_t InstallerSystem::ShellOpen(const UString &target) { return platform::ShellOpen(target); }
UString InstallerSystem::GetWindowsFolder() { return platform::GetWindowsFolder(); }
UString InstallerSystem::GetSpecialFolder(int folderId) { return platform::GetSpecialFolder(folderId); }
UString InstallerSystem::GetTempFolder() { return platform::GetTempFolder(); }
// A null module stands for the running executable: the log takes its file name from it, and the
// delete command removes that path.
UString InstallerSystem::GetModulePath(platform::ModuleHandle module) { return platform::GetModulePath(module); }
// A false result makes ImportRegistryData return before it writes or starts anything.
bool InstallerSystem::LoadModuleResource(platform::ModuleHandle module, const UString &type, const UString &name,
                                         std::string &bytes) {
  return platform::LoadModuleResource(module, type, name, bytes);
}
bool InstallerSystem::CreateShellLink(const UString &linkPath, const UString &targetPath,
                                      const std::optional<UString> &description,
                                      const std::optional<UString> &iconPath, int showCommand, uint32_t hotKey,
                                      const std::optional<UString> &workingFolder,
                                      const std::optional<UString> &arguments) {
  return platform::CreateShellLink(linkPath, targetPath, description, iconPath, showCommand, hotKey, workingFolder,
                                   arguments);
}
// Also used for folders, as CreateFolderChain does; FileExists is the one to call when a folder
// must not count.
bool InstallerSystem::PathExists(const UString &path) { return platform::PathExists(path); }
bool InstallerSystem::FileExists(const UString &path) { return platform::IsExistingFile(path); }
bool InstallerSystem::CreateFolder(const UString &path) { return platform::CreateFolder(path); }
bool InstallerSystem::RemoveFile(const UString &path) { return platform::RemoveFile(path); }
bool InstallerSystem::CopyFileOver(const UString &source, const UString &destination) {
  return platform::CopyFileOver(source, destination);
}
bool InstallerSystem::RenameFile(const UString &from, const UString &to) { return platform::RenameFile(from, to); }
bool InstallerSystem::ScheduleDeleteAtRestart(const UString &path) { return platform::ScheduleDeleteAtRestart(path); }
// On false, the registry import moves on to another random name instead of starting the editor.
bool InstallerSystem::WriteNewFile(const UString &path, const std::string &bytes) {
  return platform::WriteNewFile(path, bytes);
}
// The log ignores this result, so a failed append simply loses the line.
bool InstallerSystem::AppendToFile(const UString &path, const std::string &bytes) {
  return platform::AppendToFile(path, bytes);
}
void InstallerSystem::Sleep(uint32_t milliseconds) { platform::SleepMilliseconds(milliseconds); }
platform::LocalTime InstallerSystem::CurrentLocalTime() { return platform::CurrentLocalTime(); }

} // namespace selvane
