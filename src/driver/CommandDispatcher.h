// Hands the joined program arguments to a registered service command.
#pragma once
#include "base/Text.h"

namespace selvane {

class CommandDispatcher {
public:
  // Registers the program's own service commands ("RunDeleteFile").
  CommandDispatcher();
  // Releases the command registry.
  ~CommandDispatcher();
  CommandDispatcher(const CommandDispatcher &) = delete;
  CommandDispatcher &operator=(const CommandDispatcher &) = delete;

  // The line is the program's arguments after its name, joined with single
  // spaces. When its first word (up to the first space) names a registered
  // command, or else a "RunDefault" command exists, that command gets its
  // parameters and runs, and the result is true.
  bool Dispatch(const UString &line);
};

} // namespace selvane
