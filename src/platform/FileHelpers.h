// File operations of the installer actions and the build tool, beyond the
// file-system services of the extraction path: existence tests, plain
// deletion, copies, renames, deletion at the next restart, exclusive creation
// of new files and appending.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Text.h"

namespace selvane::platform {

// A file or folder exists at the path (a drive such as C: counts).
bool PathExists(const UString &path);
// Deletes a file; read-only files and folders are not touched.
bool RemoveFile(const UString &path);
// Copies a file, replacing an existing destination.
bool CopyFileOver(const UString &source, const UString &destination);
// Renames or moves a file the way the C runtime's rename does: never replaces.
bool RenameFile(const UString &from, const UString &to);
// Renames a file, replacing an existing destination (same volume).
bool MoveFileReplacing(const UString &from, const UString &to);
// Asks the system to delete the file at the next restart (needs rights an
// ordinary user may lack). Not available everywhere: then false.
bool ScheduleDeleteAtRestart(const UString &path);
// Whether both paths name one and the same existing file.
bool IsSameFile(const UString &a, const UString &b);
// Appends bytes to a file, creating it when missing. Never follows a
// symbolic link at the last component.
bool AppendToFile(const UString &path, const std::string &bytes);

// A file this process created itself: creation fails when anything already
// exists under the name (also a symbolic link), so nobody else's file is
// written through it. Closed (not deleted) by the destructor.
class NewFile {
public:
  NewFile() = default;
  ~NewFile();
  NewFile(const NewFile &) = delete;
  NewFile &operator=(const NewFile &) = delete;
  bool Create(const UString &path);
  // Writes everything or fails.
  bool Write(const void *data, size_t size);
  // Writes over bytes already written at `offset` from the start; the next
  // Write still goes to the end.
  bool WriteAt(uint64_t offset, const void *data, size_t size);
  bool Close();

private:
  intptr_t handle_ = -1;
};

// Creates a new file holding `bytes`; false when something already exists at
// the path or the bytes could not all be written.
inline bool WriteNewFile(const UString &path, const std::string &bytes) {
  NewFile file;
  if (!file.Create(path)) return false;
  const bool written = file.Write(bytes.data(), bytes.size());
  return file.Close() && written;
}

} // namespace selvane::platform
