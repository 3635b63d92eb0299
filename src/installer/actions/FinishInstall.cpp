// The finishing sequence: registry, shortcuts, programs, deletions and the
// launch of the self-deleting copy.
#include <string>

#include "installer/actions/CommandLineQuoting.h"
#include "installer/actions/ContainedPath.h"
#include "installer/actions/InstallerActions.h"
#include "installer/actions/RandomInRange.h"
#include "installer/actions/SplitText.h"

namespace selvane {

void InstallerActions::FinishInstall(bool installed) {
  ImportRegistryData(config_.GetModule());
  CreateShortcuts();
  if (installed) RunAfterExtractPrograms();
  DeleteTargetFolderFiles();
  if (installed && config_.GetValue(u"FinishDelSfxFile") == u"true") LaunchSelfDelete();
}

void InstallerActions::DeleteTargetFolderFiles() {
  const UString list = config_.GetValue(u"TargetFolderDelFile");
  if (list.empty()) return;
  for (const UString &name : SplitText(list, u";")) {
    // Only files inside the target folder are the installer's to delete.
    if (StaysInsideFolder(name)) ForceDeleteFile(config_.GetTargetFolder() + name);
  }
}

void InstallerActions::LaunchSelfDelete() {
  const UString exe = config_.GetModulePath();
  const UString temp = TempFolderWithSeparator();
  // The copy reads its parameters up to the next "--": a path holding one
  // would reach it cut short, and the cut path may name some other file that
  // the copy would then delete.
  if (exe.empty() || temp.empty() || exe.find(u"--") != UString::npos) return;
  const UString copy = temp + u"Tavelin" + AsciiToUString(std::to_string(RandomInRange(10, 99)).c_str()) + u".exe";
  // Only the copy made just now may be started: whatever else sits under
  // that name is nobody's to run.
  if (!CopyFileWithRetry(exe, copy)) return;
  const UString commandLine = QuoteProgram(copy) + u" RunDeleteFile --FileName " + QuoteArgument(exe);
  log_.Write(u"%s", {commandLine});
  RunCommandLine(commandLine);
}

} // namespace selvane
