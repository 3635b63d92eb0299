// The process-wide registry of service commands.
#include "installer/actions/Command.h"

#include <memory>

namespace selvane {

using CommandRegistry = MapParameter<UString, CCommand *>;

// A static inside a function is constructed at the first call, so commands can register even
// during static initialization.
static std::unique_ptr<CommandRegistry> &Registry() {
  static std::unique_ptr<CommandRegistry> registry;
  return registry;
}

void RegisterCommand(const UString &name, CCommand *command) {
  // Also builds a new, empty registry when a command registers after ReleaseCommandRegistry.
  if (!Registry()) Registry() = std::make_unique<CommandRegistry>();
  Registry()->Insert(name, command);
}

CCommand *FindCommand(const UString &name) { return Registry() ? Registry()->Get(name) : nullptr; }

void ReleaseCommandRegistry() { Registry().reset(); }

} // namespace selvane
