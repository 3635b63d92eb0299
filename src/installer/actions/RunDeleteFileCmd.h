// The service command "RunDeleteFile": run from a temporary copy of the
// installer, it deletes the installer's executable once that has exited, then
// disposes of the copy itself.
#pragma once
#include "installer/actions/Command.h"

namespace selvane {

class InstallerActions;

class CRunDeleteFileCmd : public CCommand {
public:
  // Works through the process's installer actions.
  CRunDeleteFileCmd();
  explicit CRunDeleteFileCmd(InstallerActions &actions);
  // Up to 11 tries, a second apart, to delete the file of "FileName"; then
  // the running executable is force-deleted. Always true.
  bool Run() override;

private:
  InstallerActions *actions_;
};

// The process's instance, registered by the command dispatcher.
CRunDeleteFileCmd &RunDeleteFileCommand();

} // namespace selvane
