// Deleting the installer's executable from its temporary copy.
#include "installer/actions/RunDeleteFileCmd.h"

#include "installer/actions/InstallerActions.h"

namespace selvane {

CRunDeleteFileCmd::CRunDeleteFileCmd() : actions_(nullptr) {}

CRunDeleteFileCmd::CRunDeleteFileCmd(InstallerActions &actions) : actions_(&actions) {}

CRunDeleteFileCmd &RunDeleteFileCommand() {
  static CRunDeleteFileCmd command;
  return command;
}

bool CRunDeleteFileCmd::Run() {
  InstallerActions &actions = actions_ ? *actions_ : InstallerActions::Instance();
  InstallerSystem &system = actions.System();
  if (const UString *file = GetParam(u"FileName")) {
    // The installer needs a moment to exit and release its executable.
    constexpr int kTries = 11;
    for (int i = 0; i < kTries; ++i) {
      system.RemoveFile(*file);
      if (!system.PathExists(*file)) break;
      system.Sleep(1000);
    }
  }
  actions.ForceDeleteFile(system.GetModulePath(nullptr));
  return true;
}

} // namespace selvane
