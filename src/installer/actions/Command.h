// Service commands: a command word on the command line followed by named
// parameters ("--name value"). Commands register under their name in one
// process-wide registry, which does not own them.
#pragma once
#include "base/Text.h"
#include "installer/config/MapParameter.h"

namespace selvane {

class CCommand {
public:
  virtual ~CCommand() = default;
  // Performs the command; the dispatcher ignores the result.
  virtual bool Run() = 0;

  const UString *GetParam(const UString &name) const { return parameters_.Find(name); }
  // A later value for the same name replaces an earlier one.
  void SetParam(const UString &name, const UString &value) { parameters_.Set(name, value); }
  // The text after the command word as the dispatcher received it.
  const UString &GetArgumentText() const { return argumentText_; }
  void SetArgumentText(const UString &text) { argumentText_ = text; }

private:
  UString argumentText_;
  MapParameter<UString, UString> parameters_;
};

// Adds the command under its exact, case-sensitive name, creating the
// registry when needed. A second command under a name is not registered.
void RegisterCommand(const UString &name, CCommand *command);
// Null when the registry does not exist or has no such name.
CCommand *FindCommand(const UString &name);
// Destroys the registry (not the commands).
void ReleaseCommandRegistry();

} // namespace selvane
