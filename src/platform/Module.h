// The executable modules of the process: their file names and the resources
// stored in them.
#pragma once
#include <string>

#include "base/Text.h"

namespace selvane::platform {

// A loaded module; null means the running executable.
using ModuleHandle = void *;

// The module's full file name as the system reports it (at most 260
// characters); empty on failure.
UString GetModulePath(ModuleHandle module);

// Copies the bytes of the resource of the given type and name (any language)
// out of the module. False when the module has no such resource.
bool LoadModuleResource(ModuleHandle module, const UString &type, const UString &name, std::string &bytes);

} // namespace selvane::platform
