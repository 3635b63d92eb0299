// The extraction run's own error texts, stored as the bytes the console shows
// (code page 936).
#pragma once

namespace selvane::text {

// "Archive file does not exist"
constexpr char kArchiveMissing[] = "\xD1\xB9\xCB\xF5\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA";
// "Cannot extract a folder"
constexpr char kArchiveIsFolder[] = "\xB2\xBB\xC4\xDC\xBD\xE2\xD1\xB9\xCE\xC4\xBC\xFE\xBC\xD0";
constexpr char kNoSuchArchive[] = "there is no such archive";

} // namespace selvane::text
