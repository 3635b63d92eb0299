// The application manifest inside a built installer, read with selvane-build's
// own PE reader.
#pragma once
#include <filesystem>
#include <string>

namespace selvane::test {

// The RT_MANIFEST resource with id 1 of the executable; empty when it has none.
std::string ManifestOf(const std::string &executableBytes);
// Its requestedExecutionLevel ("asInvoker", ...); empty when there is none.
std::string ExecutionLevelOf(const std::string &manifest);

} // namespace selvane::test
