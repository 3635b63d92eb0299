// File-system services over the operating system: looking paths up, folder
// trees, deleting, renaming, attributes and times, input and output files,
// system error texts and console code-page conversion. Paths are UTF-16 with
// "\" or "/" separators; nothing adds a long-path prefix. Operations return
// success and leave the reason of a failure in LastError().
#pragma once
#include <cstdint>
#include <optional>

#include "base/ResultCodes.h"
#include "base/Text.h"

namespace selvane::platform {

// Windows file times: 100-nanosecond units since 1601-01-01 UTC.
using FileTime = uint64_t;

// Windows attribute bits.
constexpr uint32_t kAttrReadOnly = 0x1;
constexpr uint32_t kAttrHidden = 0x2;
constexpr uint32_t kAttrSystem = 0x4;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrNormal = 0x80;
constexpr uint32_t kAttrReparsePoint = 0x400;
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFF;

// System error codes the callers test for (Windows numbering on both builds).
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorCallNotImplemented = 120;
constexpr uint32_t kErrorBrokenPipe = 109;

struct PathInfo {
  uint32_t attributes = 0;
  FileTime creationTime = 0;
  FileTime accessTime = 0;
  FileTime modificationTime = 0;
  uint64_t size = 0;
  UString name;
  bool isAlternateStream = false;
  bool IsDirectory() const { return (attributes & kAttrDirectory) != 0; }
};

uint32_t LastError();
void SetLastError(uint32_t code);
// The last system error as a result code (E_FAIL when the system gave none).
HRESULT LastErrorResult();

bool GetCurrentFolder(UString &folder);  // without trailing separator
bool MakeFullPath(const UString &path, UString &result);
bool FindFileInfo(const UString &path, PathInfo &info);
bool IsExistingFile(const UString &path);
uint32_t GetAttributes(const UString &path);
bool SetAttributes(const UString &path, uint32_t attributes);
bool SetAttributesFromArchive(const UString &path, uint32_t attributes);
bool DeleteFileForced(const UString &path);
bool RemoveFolder(const UString &path);
bool MovePath(const UString &from, const UString &to);
bool CreateFolder(const UString &path);
bool CreateFolderTree(const UString &path);
bool SetFolderTimes(const UString &path, const FileTime *creation, const FileTime *access,
                    const FileTime *modification);

// A file opened for reading: other processes may read it too, not write.
class InputFile {
public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;
  bool Open(const UString &path);
  bool IsOpen() const;
  // One system read of at most 4 MiB.
  bool Read(void *data, uint32_t size, uint32_t &read);
  bool Seek(int64_t offset, uint32_t origin, uint64_t &newPosition);
  bool GetLength(uint64_t &length);
  bool GetInfo(PathInfo &info);
  void Close();

private:
  intptr_t handle_ = -1;
};

// Creation dispositions of OpenOutputFile.
constexpr uint32_t kCreateAlways = 2;
constexpr uint32_t kOpenAlways = 4;

// A file opened for writing, shared for reading only.
class OutputFile {
public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;
  bool Open(const UString &path, uint32_t disposition);
  bool IsOpen() const;
  // At most 4 MiB per call; the caller loops.
  bool Write(const void *data, uint32_t size, uint32_t &written);
  bool Seek(int64_t offset, uint32_t origin, uint64_t &newPosition);
  bool SetLength(uint64_t length);
  bool SetTimes(const FileTime *creation, const FileTime *access, const FileTime *modification);
  bool Close();

private:
  intptr_t handle_ = -1;
};

// Standard streams. Reads of a closed pipe count as the end of input.
bool ReadStandardInput(void *data, uint32_t size, uint32_t &read);
bool WriteStandardOutput(const void *data, uint32_t size, uint32_t &written);
bool WriteStandardError(const void *data, uint32_t size, uint32_t &written);

// The system's message for a result or error code, without its trailing line
// break; "Error #" and eight upper-case hex digits when the system has none.
UString GetSystemErrorText(uint32_t code);

// Console code page conversion (the OEM code page on Windows, UTF-8 on POSIX);
// characters the code page cannot show become "_".
AString ToConsoleText(const UString &text);
UString FromConsoleText(const AString &text);

} // namespace selvane::platform
