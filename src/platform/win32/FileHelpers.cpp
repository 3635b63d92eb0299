// Windows form of the installer's file operations over the wide file
// functions and the C runtime's wide rename.
#include "platform/FileHelpers.h"

#include <windows.h>

#include <cstdio>

#include "platform/win32/WideText.h"

namespace selvane::platform {

// What the shell's PathFileExistsW does, without importing shlwapi: the
// diagnostic log asks at every start, and shlwapi brings user32 and its
// set-up along (see platform/win32/SystemLibrary.h). No dialog for a drive
// without a disk: the answer is just "no".
bool PathExists(const UString &path) {
  const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const DWORD attributes = GetFileAttributesW(WidePtr(path));
  // The error mode belongs to the whole process, so the previous one is put back for other code.
  SetErrorMode(errorMode);
  return attributes != INVALID_FILE_ATTRIBUTES;
}

bool RemoveFile(const UString &path) { return DeleteFileW(WidePtr(path)) != 0; }

// FALSE lets the copy overwrite an existing destination.
bool CopyFileOver(const UString &source, const UString &destination) {
  return CopyFileW(WidePtr(source), WidePtr(destination), FALSE) != 0;
}

// Unlike MoveFileReplacing, this fails when the target name already exists.
bool RenameFile(const UString &from, const UString &to) { return _wrename(WidePtr(from), WidePtr(to)) == 0; }

bool MoveFileReplacing(const UString &from, const UString &to) {
  return MoveFileExW(WidePtr(from), WidePtr(to), MOVEFILE_REPLACE_EXISTING) != 0;
}

// The null target means deletion. Success says only that the request was recorded; the file stays
// until the next restart.
bool ScheduleDeleteAtRestart(const UString &path) {
  return MoveFileExW(WidePtr(path), nullptr, MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

static bool FileIdentity(const UString &path, BY_HANDLE_FILE_INFORMATION &info) {
  // Access 0 is enough to query the identity and full sharing avoids conflicts with other users of
  // the file. Backup semantics lets folders be opened too.
  HANDLE h = CreateFileW(WidePtr(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return ok;
}

// Compares volume serial number and file index instead of text, so two spellings or hard links of
// one file match. A path that cannot be opened gives false.
bool IsSameFile(const UString &a, const UString &b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!FileIdentity(a, ia) || !FileIdentity(b, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

bool AppendToFile(const UString &path, const std::string &bytes) {
  FILE *f = _wfopen(WidePtr(path), L"a+b");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs first, so the file is closed even after a short write, and a failure to flush
  // buffered bytes counts as well.
  return std::fclose(f) == 0 && ok;
}

NewFile::~NewFile() { Close(); }

bool NewFile::Create(const UString &path) {
  Close();
  // CREATE_NEW refuses an existing file, so nothing is ever overwritten here.
  HANDLE h = CreateFileW(WidePtr(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

bool NewFile::Write(const void *data, size_t size) {
  if (handle_ == -1) return false;
  const char *p = static_cast<const char *>(data);
  while (size > 0) {
    // Pieces are at most 4 MiB: 10 MiB goes out as 4, 4 and 2. The loop advances by what was
    // really written.
    const DWORD chunk = size > (1u << 22) ? (1u << 22) : static_cast<DWORD>(size);
    DWORD put = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(handle_), p, chunk, &put, nullptr) || put == 0) return false;
    p += put;
    size -= put;
  }
  return true;
}

bool NewFile::WriteAt(uint64_t offset, const void *data, size_t size) {
  if (handle_ == -1) return false;
  const HANDLE h = reinterpret_cast<HANDLE>(handle_);
  LARGE_INTEGER at, end, zero;
  at.QuadPart = static_cast<LONGLONG>(offset);
  zero.QuadPart = 0;
  // The current position is kept in end, so later Write calls continue there after the patch at
  // offset.
  if (!SetFilePointerEx(h, zero, &end, FILE_CURRENT) || !SetFilePointerEx(h, at, nullptr, FILE_BEGIN)) return false;
  const bool written = Write(data, size);
  // The position is restored even when the write failed.
  return SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && written;
}

bool NewFile::Close() {
  if (handle_ == -1) return true;
  const bool ok = CloseHandle(reinterpret_cast<HANDLE>(handle_)) != 0;
  // Cleared even if closing failed, so the destructor does not close the handle again.
  handle_ = -1;
  return ok;
}

} // namespace selvane::platform
