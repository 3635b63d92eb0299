// POSIX form of the file-system services, so the core runs and is tested
// natively. Paths are converted to UTF-8 with "/" separators at this boundary;
// attributes and times are mapped to their nearest POSIX meaning.
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "base/WindowsPath.h"

namespace selvane::platform {

// Each thread has its own code, so a failure elsewhere cannot overwrite it. Successful calls do
// not reset it, so it means something only right after a failure.
static thread_local uint32_t tLastError = 0;

uint32_t LastError() { return tLastError; }
void SetLastError(uint32_t code) { tLastError = code; }

HRESULT LastErrorResult() {
  const uint32_t e = tLastError;
  if (e == 0) return kFail;
  // A code with the top bit set is already an HRESULT and passes unchanged: 0x80070005 stays as it
  // is, while 5 goes through FromSystemError. A failure without a code becomes kFail.
  if (static_cast<int32_t>(e) < 0) return static_cast<HRESULT>(e);
  return FromSystemError(e);
}

// Translates errno into Windows error numbers, the form in which LastError and GetSystemErrorText
// deal with codes. Several errno values share one number, so the original cannot be recovered from
// it.
static uint32_t ErrnoToSystemError(int e) {
  switch (e) {
    case 0: return 0;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES: case EPERM: case EISDIR: case EROFS: case ETXTBSY: return kErrorAccessDenied;
    case EEXIST: return kErrorAlreadyExists;
    case ENOSPC: case EFBIG: case EDQUOT: return kErrorDiskFull;
    case ENOTEMPTY: return 145;   // directory not empty
    case ENAMETOOLONG: return 206;
    case EPIPE: return kErrorBrokenPipe;
    case ENOMEM: return 8;
    default: return 31;           // a device attached to the system is not functioning
  }
}

// Must run directly after the failed call, before another call can change errno. It returns false
// so that callers can record the error and leave in one statement.
static bool FailFromErrno() {
  tLastError = ErrnoToSystemError(errno);
  return false;
}

static std::string ToNative(const UString &path) {
  std::string s = Utf16ToUtf8(path);
  for (char &c : s)
    if (c == '\\') c = '/';
  return s;
}

static FileTime ToFileTime(const struct timespec &ts) {
  constexpr int64_t kEpochDelta = 11644473600LL;  // seconds from 1601 to 1970
  // File times count 100-nanosecond steps from 1601. Half past the first second of 1970 (tv_sec 1,
  // tv_nsec 500000000) gives 11644473601 * 10000000 + 5000000 = 116444736015000000.
  return static_cast<FileTime>((static_cast<int64_t>(ts.tv_sec) + kEpochDelta) * 10000000LL + ts.tv_nsec / 100);
}

static struct timespec FromFileTime(FileTime t) {
  constexpr int64_t kEpochDelta = 11644473600LL;
  struct timespec ts;
  // The reverse of ToFileTime: 116444736015000000 gives 11644473601 - 11644473600 = 1 second, and
  // the remainder 5000000 * 100 gives 500000000 nanoseconds.
  ts.tv_sec = static_cast<time_t>(static_cast<int64_t>(t / 10000000) - kEpochDelta);
  ts.tv_nsec = static_cast<long>((t % 10000000) * 100);
  return ts;
}

static uint32_t AttributesOf(const struct stat &st) {
  uint32_t a = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  // Read-only means that nobody has a write bit; whether this process may write is not considered.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) a |= kAttrReadOnly;
  return a;
}

static void FillInfo(const struct stat &st, const UString &name, PathInfo &info) {
  info.attributes = AttributesOf(st);
  // POSIX stat has no creation time, so the time of the last status change stands in; a chmod or
  // rename can move it.
  info.creationTime = ToFileTime(st.st_ctim);
  info.accessTime = ToFileTime(st.st_atim);
  info.modificationTime = ToFileTime(st.st_mtim);
  info.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  info.name = name;
  info.isAlternateStream = false;
}

bool GetCurrentFolder(UString &folder) {
  char buf[4096];
  // A current folder whose path does not fit the buffer makes getcwd fail, and so this function.
  if (!getcwd(buf, sizeof(buf))) return FailFromErrno();
  folder = Utf8ToUtf16(buf);
  return true;
}

bool MakeFullPath(const UString &path, UString &result) {
  // POSIX has one root form, the leading separator; relative paths hang off
  // the current folder. As on Windows, a rooted path whose dots cannot be
  // resolved is kept as given, a relative one fails.
  result = path;
  const bool rooted = !path.empty() && IsPathSeparator(path[0]);
  UString full = path;
  if (!rooted) {
    UString cwd;
    if (!GetCurrentFolder(cwd)) return false;
    EnsureTrailingSeparator(cwd);
    full = cwd + path;
  }
  // The first character is the root separator in both cases, so `full` is never empty here and
  // `rest` holds only the components below the root.
  UString rest = full.substr(1);
  // A rooted path without dot components skips this block and keeps its own separators; a relative
  // path is always rebuilt behind "/".
  if (HasDotComponents(rest) || !rooted) {
    // `result` still holds the path as given, which is a success for a rooted path and a failure
    // for a relative one.
    if (!ResolveDots(rest)) return rooted;
    full = u"/" + rest;
  }
  result = full;
  return true;
}

bool FindFileInfo(const UString &path, PathInfo &info) {
  // With a trailing slash lstat would follow a link to a folder, and the name cut out below would
  // be empty. The size test keeps the root "/" whole.
  UString trimmed = path;
  while (trimmed.size() > 1 && IsPathSeparator(trimmed.back())) trimmed.pop_back();
  struct stat st;
  if (lstat(ToNative(trimmed).c_str(), &st) != 0) return FailFromErrno();
  size_t slash = trimmed.find_last_of(u"\\/");
  // "docs\a.txt" gives the name "a.txt"; a path without separators is its own name.
  FillInfo(st, slash == UString::npos ? trimmed : trimmed.substr(slash + 1), info);
  return true;
}

bool IsExistingFile(const UString &path) {
  PathInfo info;
  // FindFileInfo does not follow links, so a symbolic link counts as a file even if it points to a
  // folder or to nothing.
  return FindFileInfo(path, info) && !info.IsDirectory();
}

uint32_t GetAttributes(const UString &path) {
  struct stat st;
  // stat follows links, unlike the lstat in FindFileInfo, so a link reports the attributes of its
  // target.
  if (stat(ToNative(path).c_str(), &st) != 0) {
    FailFromErrno();
    return kInvalidAttributes;
  }
  return AttributesOf(st);
}

bool SetAttributes(const UString &path, uint32_t attributes) {
  const std::string native = ToNative(path);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return FailFromErrno();
  mode_t mode = st.st_mode & 07777;
  // Setting read-only takes the write bit from everyone (0664 becomes 0444); clearing it gives the
  // bit back to the owner only (0444 becomes 0644), as the earlier mode is not kept. Other
  // attributes have no effect.
  if (attributes & kAttrReadOnly) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else mode |= S_IWUSR;
  if (chmod(native.c_str(), mode) != 0) return FailFromErrno();
  return true;
}

bool SetAttributesFromArchive(const UString &path, uint32_t attributes) {
  // If any of the top four bits is set, only the low 14 bits are kept as attributes: 0x81A40021
  // becomes 0x21.
  if (attributes & 0xF0000000u) attributes &= 0x3FFF;
  return SetAttributes(path, attributes);
}

bool DeleteFileForced(const UString &path) {
  const std::string native = ToNative(path);
  struct stat st;
  // Folders are refused up front so that the error is the same on every system. unlink does not
  // ask for write permission on the file itself, so a read-only file needs no change of mode
  // first.
  if (lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    tLastError = kErrorAccessDenied;
    return false;
  }
  if (unlink(native.c_str()) != 0) return FailFromErrno();
  return true;
}

bool RemoveFolder(const UString &path) {
  if (rmdir(ToNative(path).c_str()) != 0) return FailFromErrno();
  return true;
}

bool MovePath(const UString &from, const UString &to) {
  const std::string target = ToNative(to);
  struct stat st;
  // rename would replace an existing file, so a taken target is reported as already existing;
  // lstat also notices a dangling link.
  if (lstat(target.c_str(), &st) == 0) {
    tLastError = kErrorAlreadyExists;
    return false;
  }
  if (rename(ToNative(from).c_str(), target.c_str()) != 0) return FailFromErrno();
  return true;
}

bool CreateFolder(const UString &path) {
  if (mkdir(ToNative(path).c_str(), 0777) != 0) return FailFromErrno();
  return true;
}

// Works from the full path towards the root until a folder exists, then creates the missing ones
// on the way back: for "a/b/c" with only "a" present it makes "a/b", then "a/b/c". Folders already
// made stay if a later one fails.
bool CreateFolderTree(const UString &path) {
  UString p = path;
  while (p.size() > 1 && IsPathSeparator(p.back())) p.pop_back();
  if (p.empty()) return true;
  const uint32_t attrs = GetAttributes(p);
  // GetAttributes follows links, so a link to a folder is accepted as the folder; anything else
  // under that name blocks the tree.
  if (attrs != kInvalidAttributes) {
    if (attrs & kAttrDirectory) return true;
    tLastError = kErrorAlreadyExists;
    return false;
  }
  const size_t slash = p.find_last_of(u"\\/");
  // A separator at position 0 is the root, which needs no creating, so "/a" ends the recursion
  // here.
  if (slash != UString::npos && slash > 0 && !CreateFolderTree(p.substr(0, slash))) return false;
  // Another thread or process may have created the folder since the check above, so EEXIST is no
  // failure.
  if (mkdir(ToNative(p).c_str(), 0777) != 0 && errno != EEXIST) return FailFromErrno();
  return true;
}

static bool SetTimesOf(int dirFd, const char *name, int fd, const FileTime *access, const FileTime *modification) {
  struct timespec ts[2];
  // A null pointer leaves that time unchanged, which UTIME_OMIT in the nanoseconds tells the
  // system; tv_sec is then ignored.
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_nsec = UTIME_OMIT;
  if (access) ts[0] = FromFileTime(*access);
  if (modification) ts[1] = FromFileTime(*modification);
  // A name selects the path form and `fd` is unused; a null name selects the open descriptor.
  const int r = name ? utimensat(dirFd, name, ts, 0) : futimens(fd, ts);
  if (r != 0) return FailFromErrno();
  return true;
}

bool SetFolderTimes(const UString &path, const FileTime *, const FileTime *access, const FileTime *modification) {
  // POSIX keeps no creation time; the other two are set as given.
  return SetTimesOf(AT_FDCWD, ToNative(path).c_str(), -1, access, modification);
}

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const UString &path) {
  Close();
  const int fd = open(ToNative(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FailFromErrno();
  struct stat st;
  // POSIX lets a folder be opened for reading, so it is turned away here with the access error.
  // handle_ is set only afterwards, so a failed Open leaves the object closed.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    tLastError = kErrorAccessDenied;
    return false;
  }
  handle_ = fd;
  return true;
}

bool InputFile::IsOpen() const { return handle_ >= 0; }

static constexpr uint32_t kMaxChunk = 1u << 22;  // 4 MiB per system call

bool InputFile::Read(void *data, uint32_t size, uint32_t &read) {
  read = 0;
  // One call gives at most 4 MiB and may give less, so callers must go by `read` and call again
  // for the rest. Success with `read` at 0 is the end of the file when `size` is not 0.
  if (size > kMaxChunk) size = kMaxChunk;
  ssize_t r;
  do {
    r = ::read(static_cast<int>(handle_), data, size);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return FailFromErrno();
  read = static_cast<uint32_t>(r);
  return true;
}

static bool SeekFd(intptr_t fd, int64_t offset, uint32_t origin, uint64_t &newPosition) {
  // Origin 0 counts from the start and 1 from the current position; other values count from the
  // end.
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  const off_t r = lseek(static_cast<int>(fd), static_cast<off_t>(offset), whence);
  if (r < 0) {
    tLastError = errno == EINVAL ? 131 : ErrnoToSystemError(errno);  // 131: negative seek
    return false;
  }
  newPosition = static_cast<uint64_t>(r);
  return true;
}

bool InputFile::Seek(int64_t offset, uint32_t origin, uint64_t &newPosition) {
  return SeekFd(handle_, offset, origin, newPosition);
}

bool InputFile::GetLength(uint64_t &length) {
  struct stat st;
  if (fstat(static_cast<int>(handle_), &st) != 0) return FailFromErrno();
  length = static_cast<uint64_t>(st.st_size);
  return true;
}

bool InputFile::GetInfo(PathInfo &info) {
  struct stat st;
  if (fstat(static_cast<int>(handle_), &st) != 0) return FailFromErrno();
  // An open descriptor does not know its path, so the name is left empty.
  FillInfo(st, UString(), info);
  return true;
}

void InputFile::Close() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Open(const UString &path, uint32_t disposition) {
  Close();
  // Only kCreateAlways empties an existing file; with other dispositions its content stays and
  // writing starts at offset 0. A missing file is created in either case.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (disposition == kCreateAlways ? O_TRUNC : 0);
  const int fd = open(ToNative(path).c_str(), flags, 0666);
  if (fd < 0) return FailFromErrno();
  handle_ = fd;
  return true;
}

bool OutputFile::IsOpen() const { return handle_ >= 0; }

bool OutputFile::Write(const void *data, uint32_t size, uint32_t &written) {
  written = 0;
  // As with reading, a large request is cut to 4 MiB and the system may take less, so the caller
  // must write the rest according to `written`.
  if (size > kMaxChunk) size = kMaxChunk;
  ssize_t r;
  do {
    r = ::write(static_cast<int>(handle_), data, size);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return FailFromErrno();
  written = static_cast<uint32_t>(r);
  return true;
}

bool OutputFile::Seek(int64_t offset, uint32_t origin, uint64_t &newPosition) {
  return SeekFd(handle_, offset, origin, newPosition);
}

bool OutputFile::SetLength(uint64_t length) {
  if (ftruncate(static_cast<int>(handle_), static_cast<off_t>(length)) != 0) return FailFromErrno();
  uint64_t pos;
  // ftruncate leaves the file position alone, so it is moved to the new end, where the next Write
  // will start.
  return SeekFd(handle_, static_cast<int64_t>(length), 0, pos);
}

bool OutputFile::SetTimes(const FileTime *, const FileTime *access, const FileTime *modification) {
  return SetTimesOf(AT_FDCWD, nullptr, static_cast<int>(handle_), access, modification);
}

bool OutputFile::Close() {
  if (handle_ < 0) return true;
  // Closing can be the first moment a delayed write error shows, so the result matters. The handle
  // is dropped even on failure, which makes a second Close, such as the destructor's, do nothing.
  const int r = close(static_cast<int>(handle_));
  handle_ = -1;
  if (r != 0) return FailFromErrno();
  return true;
}

// The standard streams have no 4 MiB limit, but a terminal or pipe often gives fewer bytes than
// asked for.
static bool ReadFd(int fd, void *data, uint32_t size, uint32_t &read) {
  read = 0;
  ssize_t r;
  do {
    r = ::read(fd, data, size);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return FailFromErrno();
  read = static_cast<uint32_t>(r);
  return true;
}

static bool WriteFd(int fd, const void *data, uint32_t size, uint32_t &written) {
  written = 0;
  ssize_t r;
  do {
    r = ::write(fd, data, size);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return FailFromErrno();
  written = static_cast<uint32_t>(r);
  return true;
}

bool ReadStandardInput(void *data, uint32_t size, uint32_t &read) { return ReadFd(0, data, size, read); }
bool WriteStandardOutput(const void *data, uint32_t size, uint32_t &written) { return WriteFd(1, data, size, written); }
bool WriteStandardError(const void *data, uint32_t size, uint32_t &written) { return WriteFd(2, data, size, written); }

UString GetSystemErrorText(uint32_t code) {
  // The few texts the native build shows; everything else gets the numeric form.
  struct Known { uint32_t code; const char *text; };
  // Common errors appear twice because callers may pass either the plain code, such as 5, or its
  // HRESULT form, 0x80070005.
  static const Known kKnown[] = {
      {0x80004001, "Not implemented"},
      {0x80004005, "Unspecified error"},
      {0x8007000E, "Not enough memory resources are available to complete this operation."},
      {0x80070002, "The system cannot find the file specified."},
      {0x80070003, "The system cannot find the path specified."},
      {0x80070005, "Access is denied."},
      {0x80070070, "There is not enough space on the disk."},
      {2, "The system cannot find the file specified."},
      {3, "The system cannot find the path specified."},
      {5, "Access is denied."},
      {112, "There is not enough space on the disk."},
  };
  for (const Known &k : kKnown)
    if (k.code == code) return AsciiToUString(k.text);
  // Codes without a text are shown in hexadecimal, so 145 (0x91) appears as 91 and not as 145.
  return AsciiToUString(("Error #" + HexDigits(code, 8)).c_str());
}

AString ToConsoleText(const UString &text) { return Utf16ToUtf8(text); }
UString FromConsoleText(const AString &text) { return Utf8ToUtf16(text); }

} // namespace selvane::platform
