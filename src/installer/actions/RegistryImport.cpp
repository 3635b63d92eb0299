// Import of the registry data embedded in the executable.
#include <string>

#include "installer/actions/CommandLineQuoting.h"
#include "installer/actions/InstallerActions.h"
#include "installer/actions/RandomInRange.h"

namespace selvane {

void InstallerActions::ImportRegistryData(platform::ModuleHandle module) {
  const UString temp = system_.GetTempFolder();
  CreateFolderChain(temp);
  std::string data;
  if (!system_.LoadModuleResource(module, u"REGRES", u"REGDATA", data)) return;
  // The editor is started by its full path (never found in the installer's
  // own folder) on a file this process has just created itself.
  const UString windows = system_.GetWindowsFolder();
  if (temp.empty() || windows.empty()) return;
  constexpr int kNameAttempts = 10;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const UString path = temp + u"Wrenfold-" + AsciiToUString(std::to_string(RandomInRange(10000, 99999)).c_str()) +
                         u"-Regedit.reg";
    if (system_.PathExists(path)) ForceDeleteFile(path);
    if (!system_.WriteNewFile(path, data)) continue;
    RunCommandLine(QuoteProgram(windows + u"\\regedit.exe") + u" /s " + QuoteArgument(path));
    // Deleted only at the next restart so the editor can still read it.
    if (system_.PathExists(path)) system_.ScheduleDeleteAtRestart(path);
    return;
  }
}

} // namespace selvane
