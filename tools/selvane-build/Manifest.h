// The application manifest of an installer: the program's own manifest with
// the execution level the installer asks Windows for.
#pragma once
#include <string>

#include "ResourceDirectory.h"

namespace selvane::build {

enum class Elevation { kInvoker, kHighest, kAdmin };

// The words of --elevation: "invoker", "highest", "admin". False for others.
bool ParseElevation(const std::string &word, Elevation &level);

// The requestedExecutionLevel value: asInvoker, highestAvailable or
// requireAdministrator.
const char *ExecutionLevelName(Elevation level);

// Without --elevation: an installer that writes into the program-files
// folder cannot work without administrator rights, so it asks for them;
// every other one runs with the rights of whoever starts it. Read from the
// configuration document as the installer reads it.
Elevation DefaultElevation(const std::string &configurationDocument);

// The manifest document, and the resource that carries it (RT_MANIFEST,
// id 1), replacing the one of the stub.
std::string ManifestDocument(Elevation level);
Resource ManifestResource(Elevation level);

} // namespace selvane::build
