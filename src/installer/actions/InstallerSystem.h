// Every system service the installer actions use, in one place: the process
// instance forwards to the platform layer, and tests substitute their own to
// observe the calls (programs started, links saved, deletions scheduled) and
// to steer them (a file that refuses to be deleted, a pause that does not wait).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "base/Text.h"
#include "platform/Clock.h"
#include "platform/Module.h"

namespace selvane {

class InstallerSystem {
public:
  virtual ~InstallerSystem() = default;

  // The one that talks to the real system.
  static InstallerSystem &Platform();

  virtual bool StartProcess(const UString &commandLine, bool wait, int32_t timeLimitMs);
  virtual intptr_t ShellOpen(const UString &target);
  virtual UString GetWindowsFolder();
  virtual UString GetSpecialFolder(int folderId);
  virtual UString GetTempFolder();
  virtual UString GetModulePath(platform::ModuleHandle module);
  virtual bool LoadModuleResource(platform::ModuleHandle module, const UString &type, const UString &name,
                                  std::string &bytes);
  virtual bool CreateShellLink(const UString &linkPath, const UString &targetPath,
                               const std::optional<UString> &description, const std::optional<UString> &iconPath,
                               int showCommand, uint32_t hotKey, const std::optional<UString> &workingFolder,
                               const std::optional<UString> &arguments);
  virtual bool PathExists(const UString &path);
  // An existing file, not a folder.
  virtual bool FileExists(const UString &path);
  virtual bool CreateFolder(const UString &path);
  virtual bool RemoveFile(const UString &path);
  virtual bool CopyFileOver(const UString &source, const UString &destination);
  virtual bool RenameFile(const UString &from, const UString &to);
  virtual bool ScheduleDeleteAtRestart(const UString &path);
  virtual bool WriteNewFile(const UString &path, const std::string &bytes);
  virtual bool AppendToFile(const UString &path, const std::string &bytes);
  virtual void Sleep(uint32_t milliseconds);
  virtual platform::LocalTime CurrentLocalTime();
};

} // namespace selvane
