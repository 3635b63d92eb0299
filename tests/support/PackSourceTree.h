// A folder for `selvane-build --from` to pack: a small PE and ELF program
// (machine code, so the branch filter has work), text, an empty file and an
// empty folder, a read-only, a hidden and an executable file, and names in
// Latin, Cyrillic and CJK scripts.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace selvane::test {

void MakePackSourceTree(const std::filesystem::path &root);

// Relative paths of the tree's read-only, hidden and executable files.
extern const char kReadOnlyFile[];
extern const char kHiddenFile[];
extern const char kExecutableFile[];

} // namespace selvane::test
