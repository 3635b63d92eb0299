// What the driver hands the extraction run, and what it gets back.
#pragma once
#include <cstdint>

#include "base/Text.h"

namespace selvane {

// How an existing file is treated.
enum class OverwriteMode : int32_t {
  kAsk = 0,
  kOverwriteAll = 1,
  kSkipExisting = 2,
  kAutoRename = 3,
  kRenameExisting = 4,
  kUseSuppliedName = 5,
};

// Which items may replace or create files.
enum class UpdateMode : int32_t {
  kReplaceAll = 0,          // no update rule
  kUpdateNewer = 1,         // only a strictly newer item replaces an existing file
  kUpdateExistingOnly = 2,  // as kUpdateNewer, and no new files are created
};

struct ExtractionOptions {
  int32_t pathMode = 0;  // full paths, the only mode used
  OverwriteMode overwriteMode = OverwriteMode::kAsk;
  UpdateMode updateMode = UpdateMode::kReplaceAll;
  UString outputFolder;  // ends with a separator
  bool preallocate = true;
  bool yesToAll = false;  // carried from -y; nothing reads it
  bool testMode = false;
  bool writeCreationTime = true;
  bool writeAccessTime = true;
  bool writeModificationTime = true;
};

struct ExtractionStats {
  uint64_t numArchives = 0;
  uint64_t unpackSize = 0;
  uint64_t packSize = 0;
  uint64_t numFolders = 0;
  uint64_t numFiles = 0;
};

} // namespace selvane
