// Splitting a path text into its parts, as item paths and filter words are split.
#pragma once
#include <vector>

#include "base/Text.h"

namespace selvane {

// Splits at every "\" and "/"; adjacent separators give empty parts and a
// trailing separator an empty last part; an empty path has no parts.
std::vector<UString> SplitPathParts(const UString &path);

// A path cut after its last "\" or "/": the folder part keeps that separator
// (empty when there is none) and the name is the rest.
struct FolderAndName {
  UString folder;
  UString name;
};
FolderAndName SplitFolderAndName(const UString &path);

} // namespace selvane
