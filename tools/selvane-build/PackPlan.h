// Which file goes into which folder, and in what order: executables and
// libraries into a folder with the branch filter of their machine type,
// everything else into a plain folder, each sorted by extension so that like
// compresses with like. Files without data and folders are items without a
// stream, listed after the files (folders last, so their times are set after
// their contents are written).
#pragma once
#include <cstddef>
#include <vector>

#include "ExecutableKind.h"
#include "SourceTree.h"

namespace selvane::build {

// The branch filters the self-extractor can undo.
constexpr bool kArm64FilterDecodable = true;

struct FolderPlan {
  ExecutableKind filter = ExecutableKind::kNone;
  std::vector<size_t> files;  // indexes into the entries, in archive order
  uint64_t size = 0;
};

struct PackPlan {
  std::vector<FolderPlan> folders;
  std::vector<size_t> itemsWithoutStream;  // empty files, then folders
};

// Reads the head of every non-empty file to tell executables; throws
// PackError when a file cannot be read.
PackPlan PlanFolders(const std::vector<SourceEntry> &entries, bool useBranchFilters);

} // namespace selvane::build
