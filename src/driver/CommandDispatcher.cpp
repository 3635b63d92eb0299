// The service command grammar: the command word up to the first space, then
// parameters each starting with "--", the name up to the next space and the
// value up to the next "--" (less the one separating character) or the end.
#include "driver/CommandDispatcher.h"

#include "installer/actions/Command.h"
#include "installer/actions/RunDeleteFileCmd.h"

namespace selvane {

CommandDispatcher::CommandDispatcher() { RegisterCommand(u"RunDeleteFile", &RunDeleteFileCommand()); }

CommandDispatcher::~CommandDispatcher() { ReleaseCommandRegistry(); }

static void ReadParameters(UString rest, CCommand &command) {
  for (;;) {
    const size_t dashes = rest.find(u"--");
    if (dashes == UString::npos) return;
    rest.erase(0, dashes + 2);
    const size_t space = rest.find(u' ');
    if (space == UString::npos) continue;  // a name without value adds nothing
    const UString name = rest.substr(0, space);
    rest.erase(0, space + 1);
    const size_t next = rest.find(u"--");
    UString value = rest.substr(0, next);
    if (next != UString::npos && value.size() > 1) value.pop_back();
    command.SetParam(name, value);
  }
}

bool CommandDispatcher::Dispatch(const UString &line) {
  const size_t space = line.find(u' ');
  if (CCommand *command = FindCommand(line.substr(0, space))) {
    if (space != UString::npos) {
      command->SetArgumentText(line.substr(space + 1));
      ReadParameters(line.substr(space + 1), *command);
    }
    command->Run();
    return true;
  }
  if (CCommand *fallback = FindCommand(u"RunDefault")) {
    fallback->SetArgumentText(line);
    fallback->Run();
    return true;
  }
  return false;
}

} // namespace selvane
