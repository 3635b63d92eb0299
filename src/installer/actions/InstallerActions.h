// The installer actions: programs started before and after extraction,
// shortcuts, the registry import and the finishing sequence with deletions and
// self-deletion, with the process and file helpers they share. The actions
// keep no state of their own: each call reads the configuration afresh.
#pragma once
#include <cstdint>
#include <optional>

#include "base/Text.h"
#include "installer/actions/DiagnosticLog.h"
#include "installer/actions/InstallerSystem.h"
#include "installer/config/InstallerConfig.h"

namespace selvane {

class InstallerActions {
public:
  InstallerActions(const InstallerConfig &config, InstallerSystem &system, DiagnosticLog &log);
  InstallerActions(const InstallerActions &) = delete;
  InstallerActions &operator=(const InstallerActions &) = delete;

  // Bound to the process's configuration, the real system and the process log.
  static InstallerActions &Instance();

  // Before extraction: each item of "ExtractBeforeRun", as written.
  void RunBeforeExtractPrograms();
  // After extraction: each item of "ExtractAfterRun", taken in the target
  // folder unless it is a full path, its program quoted.
  void RunAfterExtractPrograms();
  // Shortcuts of the ShortcutConfig entries.
  void CreateShortcuts();
  // Writes the "REGRES"/"REGDATA" resource of the module to a new temporary
  // file and starts the registry editor on it in silent mode.
  void ImportRegistryData(platform::ModuleHandle module);
  // Registry import, shortcuts and target-folder deletions after every run.
  // The after-extraction programs and, when "FinishDelSfxFile" is "true", the
  // self-deletion only when `installed` (an extraction that succeeded): after
  // a failed, stopped or test run the user keeps the installer to try again,
  // and nothing starts against a half-installed folder.
  void FinishInstall(bool installed);
  void DeleteTargetFolderFiles();
  void LaunchSelfDelete();

  // Process helpers.
  bool StartProcess(const UString &program, const std::optional<UString> &arguments, bool wait,
                    int32_t timeLimitMs);
  bool RunCommandLine(const UString &commandLine);
  bool OpenWithShell(const UString &text);
  // Starts the command line; when no process could be created, opens
  // `document` (by default the command line itself) through the shell.
  void RunOrOpen(const UString &commandLine, const std::optional<UString> &document = std::nullopt);

  // Creates the missing folders before the last backslash of the path.
  bool CreateFolderChain(const UString &path);
  bool CreateShellLink(const UString &linkPath, const UString &targetPath,
                       const std::optional<UString> &description, const std::optional<UString> &iconPath,
                       int showCommand, uint32_t hotKey, const std::optional<UString> &workingFolder,
                       const std::optional<UString> &arguments);

  // Deletes a file; a file that refuses is moved to a staging name and
  // scheduled for deletion at the next restart.
  void ForceDeleteFile(const UString &path);
  // Up to 11 attempts to replace the destination by a copy of the source.
  bool CopyFileWithRetry(const UString &source, const UString &destination);

  InstallerSystem &System() { return system_; }

private:
  UString TempFolderWithSeparator();

  const InstallerConfig &config_;
  InstallerSystem &system_;
  DiagnosticLog &log_;
};

} // namespace selvane
