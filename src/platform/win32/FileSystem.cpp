// Windows form of the file-system services: the wide (...W) file functions,
// called with the paths exactly as given.
#include "platform/FileSystem.h"

#include "platform/win32/WideText.h"


#include "base/WindowsPath.h"

namespace selvane::platform {


// Answers path queries, changes files and folders, and moves data through file handles and the
// standard streams. FindFileInfo is the central query: it hands stream names to
// FindAlternateStream, which calls back for the data of the file itself. InputFile and OutputFile
// share SeekHandle and the size cap per call, and close any old handle before opening another.
// Many failures come back as false with the reason in the thread's last error, so LastError or
// LastErrorResult must be read before another system call replaces it.
static FileTime FromWin(const FILETIME &ft) { return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }
static FILETIME ToWin(FileTime t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(t);
  ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return ft;
}

uint32_t LastError() { return ::GetLastError(); }
void SetLastError(uint32_t code) { ::SetLastError(code); }

// Meant for use after a failure, so a last error of 0 still gives a failing result. A code with
// the top bit set is already in result form and passes unchanged; smaller codes are converted.
HRESULT LastErrorResult() {
  const DWORD e = ::GetLastError();
  if (e == 0) return kFail;
  if (static_cast<int32_t>(e) < 0) return static_cast<HRESULT>(e);
  return FromSystemError(e);
}

bool GetCurrentFolder(UString &folder) {
  wchar_t buf[MAX_PATH + 1];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, buf);
  // When the buffer is too small the call returns the size it needs, so a value above MAX_PATH
  // means buf holds no folder.
  if (n == 0 || n > MAX_PATH) return false;
  folder = FromWide(buf);
  return true;
}

bool MakeFullPath(const UString &path, UString &result) {
  result = path;
  const size_t prefix = RootPrefixSize(path);
  // A two-unit prefix such as "C:" names a drive but no root, so the path still needs the current
  // folder, like a plain relative one.
  const bool rooted = prefix != 0 && !(prefix == 2 && path[1] == u':');
  if (rooted) return MakeFullPathFrom(path, UString(), result);
  UString cwd;
  if (!GetCurrentFolder(cwd)) return false;
  EnsureTrailingSeparator(cwd);
  return MakeFullPathFrom(path, cwd, result);
}

// Stream enumeration exists only on newer systems; looked up once at start-up.
using FindFirstStreamFn = HANDLE(WINAPI *)(LPCWSTR, int, LPVOID, DWORD);
using FindNextStreamFn = BOOL(WINAPI *)(HANDLE, LPVOID);
struct StreamFunctions {
  FindFirstStreamFn first = nullptr;
  FindNextStreamFn next = nullptr;
  StreamFunctions() {
    if (HMODULE k = GetModuleHandleW(L"kernel32.dll")) {
      // A system without the function leaves the pointer null, which FindAlternateStream tests
      // before use.
      first = reinterpret_cast<FindFirstStreamFn>(reinterpret_cast<void *>(GetProcAddress(k, "FindFirstStreamW")));
      next = reinterpret_cast<FindNextStreamFn>(reinterpret_cast<void *>(GetProcAddress(k, "FindNextStreamW")));
    }
  }
};
static const StreamFunctions gStreamFunctions;

// Filled directly by the stream functions, so the order and sizes of the fields must match the
// system's stream record.
struct StreamData {
  LARGE_INTEGER size;
  WCHAR name[MAX_PATH + 36];
};

static bool EqualsIgnoreAsciiCase(const UString &a, const UString &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The stream text starts with its colon. Enumeration reports names with the type at the end, so
// ":abc" is extended to ":abc:$DATA" before comparing.
static bool FindAlternateStream(const UString &file, UString stream, PathInfo &info) {
  static const UString kData = u":$DATA";
  if (stream.size() < kData.size() || !EqualsIgnoreAsciiCase(stream.substr(stream.size() - kData.size()), kData))
    stream += kData;
  // The times and attributes come from the file that owns the stream. A drive has no directory
  // entry to take them from, so info keeps what the caller set.
  if (!IsDriveRoot(file) && !(file.size() == 2 && file[1] == u':')) {
    PathInfo fileInfo;
    if (!FindFileInfo(file, fileInfo)) return false;
    info = fileInfo;
  }
  if (!gStreamFunctions.first || !gStreamFunctions.next) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  StreamData sd;
  HANDLE h = gStreamFunctions.first(WidePtr(file), 0, &sd, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    if (EqualsIgnoreAsciiCase(FromWide(sd.name), stream)) {
      found = true;
      break;
    }
  } while (gStreamFunctions.next(h, &sd));
  FindClose(h);
  // The error is set after FindClose, which could otherwise replace it.
  if (!found) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  const size_t slash = file.find_last_of(u"\\/");
  // For "dir\a.txt" and ":abc:$DATA" the name becomes "a.txt:abc".
  info.name = (slash == UString::npos ? file : file.substr(slash + 1)) + stream.substr(0, stream.size() - kData.size());
  info.size = static_cast<uint64_t>(sd.size.QuadPart);
  // A stream is plain data even when it belongs to a folder or link, so those bits must not carry
  // over.
  info.attributes &= ~(kAttrDirectory | kAttrReparsePoint);
  info.isAlternateStream = true;
  return true;
}

static void FillFromFindData(const WIN32_FIND_DATAW &fd, PathInfo &info) {
  info.attributes = fd.dwFileAttributes;
  info.creationTime = FromWin(fd.ftCreationTime);
  info.accessTime = FromWin(fd.ftLastAccessTime);
  info.modificationTime = FromWin(fd.ftLastWriteTime);
  info.size = (static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
  info.name = FromWide(fd.cFileName);
  info.isAlternateStream = false;
}

bool FindFileInfo(const UString &path, PathInfo &info) {
  info = PathInfo();
  // Alternate stream: a ":" in the last component, not the drive colon.
  const size_t lastSep = path.find_last_of(u"\\/");
  const size_t compStart = lastSep == UString::npos ? 0 : lastSep + 1;
  size_t colon = path.find(u':', compStart);
  // In "C:a.txt:s" the first colon, at 1, belongs to the drive; searching again from 2 finds the
  // stream's colon at 7.
  if (colon == 1 && compStart == 0) colon = path.find(u':', 2);
  // The same for a long-path prefix: in "\\?\C:" the drive colon sits at 5, so the search resumes
  // at 6.
  if (IsSuperPath(path) && colon != UString::npos && colon == 5 && compStart <= 4) colon = path.find(u':', 6);
  // A colon at the very end names no stream, and the path is treated as an ordinary one.
  if (colon != UString::npos && colon + 1 < path.size())
    return FindAlternateStream(path.substr(0, colon), path.substr(colon), info);

  if (IsDriveRoot(path)) {
    // A root has no directory entry for FindFirstFileW to return, so attributes alone are read and
    // sizes and times keep their defaults.
    const DWORD a = GetFileAttributesW(WidePtr(path));
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return false;
    info.attributes = a;
    // Takes the drive without its separator: "C:\" gives "C:".
    info.name = path.substr(path.size() - 3, 2);
    return true;
  }
  // The second test accepts a share written without its final separator.
  if (IsNetworkShareRoot(path) || (IsNetworkShareRoot(path + u"\\"))) {
    UString share = path;
    while (IsPathSeparator(share.back())) share.pop_back();
    const size_t s = share.find_last_of(u"\\/");
    const UString shareName = share.substr(s + 1);
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(WidePtr(share + u"\\*"), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      FindClose(h);
      // When the first entry is ".", it describes the share's own folder, so its times are taken
      // over; the name is then replaced by the share's name.
      if (fd.cFileName[0] == L'.' && fd.cFileName[1] == 0) FillFromFindData(fd, info);
      info.attributes |= FILE_ATTRIBUTE_DIRECTORY;
      info.name = shareName;
      return true;
    }
    // The listing can fail although the share exists, for example without the right to list it, so
    // the attributes are asked as well.
    const DWORD a = GetFileAttributesW(WidePtr(share));
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return false;
    info.attributes = FILE_ATTRIBUTE_DIRECTORY;
    info.name = shareName;
    return true;
  }
  // A lone separator is the root of the current drive; its name stays empty.
  if (path.size() == 1 && IsPathSeparator(path[0])) {
    const DWORD a = GetFileAttributesW(WidePtr(path));
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return false;
    info.attributes = a;
    return true;
  }
  WIN32_FIND_DATAW fd;
  // Reading the directory entry does not open the file, so this also works for files another
  // program has locked.
  HANDLE h = FindFirstFileW(WidePtr(path), &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  FillFromFindData(fd, info);
  return true;
}

// False covers both a folder and a path that cannot be found.
bool IsExistingFile(const UString &path) {
  PathInfo info;
  return FindFileInfo(path, info) && !info.IsDirectory();
}

// Failure gives INVALID_FILE_ATTRIBUTES, in which every bit is set, so test for it before looking
// at single bits.
uint32_t GetAttributes(const UString &path) { return GetFileAttributesW(WidePtr(path)); }
bool SetAttributes(const UString &path, uint32_t attributes) { return SetFileAttributesW(WidePtr(path), attributes) != 0; }

bool SetAttributesFromArchive(const UString &path, uint32_t attributes) {
  // With any of the top four bits set, only the low 14 bits are kept: 0x81A40020 becomes 0x20.
  // Other values pass whole.
  if (attributes & 0xF0000000u) attributes &= 0x3FFF;
  return SetAttributes(path, attributes);
}

bool DeleteFileForced(const UString &path) {
  const DWORD a = GetFileAttributesW(WidePtr(path));
  // DeleteFileW refuses read-only files, so that bit is cleared first.
  if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_READONLY)) {
    if (!SetFileAttributesW(WidePtr(path), a & ~FILE_ATTRIBUTE_READONLY)) return false;
  }
  return DeleteFileW(WidePtr(path)) != 0;
}

bool RemoveFolder(const UString &path) { return RemoveDirectoryW(WidePtr(path)) != 0; }
bool MovePath(const UString &from, const UString &to) { return MoveFileW(WidePtr(from), WidePtr(to)) != 0; }
bool CreateFolder(const UString &path) { return CreateDirectoryW(WidePtr(path), nullptr) != 0; }

static bool IsFolder(const UString &path) {
  const DWORD a = GetFileAttributesW(WidePtr(path));
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Tries the deepest level first and climbs only as far as needed. For "C:\a\b\c" with just "C:\a"
// present, creating c fails, b succeeds, and the walk down then creates c. Levels already made
// stay in place if a later one fails.
bool CreateFolderTree(const UString &path) {
  if (IsFolder(path)) return true;
  if (IsDriveRoot(path)) return false;
  UString p = path;
  if (p.size() > 1 && IsPathSeparator(p.back())) p.pop_back();
  if (p.size() == 1 && IsPathSeparator(p[0])) return true;
  const size_t root = RootPrefixSize(p);

  // Walk up until a level can be created or already exists.
  UString cur = p;
  for (;;) {
    if (CreateDirectoryW(WidePtr(cur), nullptr)) break;
    const DWORD e = ::GetLastError();
    if (e == ERROR_ALREADY_EXISTS) {
      // The existing name may be a file, which cannot hold the deeper levels.
      if (IsFolder(cur)) break;
      return false;
    }
    const size_t sep = cur.find_last_of(u"\\/");
    // Stops the climb before it cuts into the root prefix; a relative path stops when no separator
    // is left.
    if (sep == UString::npos || sep == 0 || sep < root || (root && sep + 1 <= root)) return false;
    cur.resize(sep);
  }
  // Walk down again, creating each deeper level.
  while (cur.size() < p.size()) {
    // The extra 1 steps over the separator after cur: from "C:\a" the search in "C:\a\b\c" starts
    // at 5, finds 6 and gives "C:\a\b".
    size_t next = p.find_first_of(u"\\/", cur.size() + 1);
    if (next == UString::npos) next = p.size();
    cur = p.substr(0, next);
    // A folder that appeared in the meantime, made by another process perhaps, is accepted.
    if (!CreateDirectoryW(WidePtr(cur), nullptr) && !IsFolder(cur)) return false;
  }
  return true;
}

// A null pointer leaves that time of the file unchanged.
static bool SetHandleTimes(HANDLE h, const FileTime *c, const FileTime *a, const FileTime *m) {
  FILETIME fc, fa, fm;
  if (c) fc = ToWin(*c);
  if (a) fa = ToWin(*a);
  if (m) fm = ToWin(*m);
  return SetFileTime(h, c ? &fc : nullptr, a ? &fa : nullptr, m ? &fm : nullptr) != 0;
}

bool SetFolderTimes(const UString &path, const FileTime *c, const FileTime *a, const FileTime *m) {
  // Windows opens a folder as a handle only with backup semantics.
  HANDLE h = CreateFileW(WidePtr(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = SetHandleTimes(h, c, a, m);
  CloseHandle(h);
  return ok;
}

static HANDLE H(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
static constexpr uint32_t kMaxChunk = 1u << 22;  // 4 MiB per system call

static bool SeekHandle(intptr_t h, int64_t offset, uint32_t origin, uint64_t &newPosition) {
  // The offset travels in two halves: 0x100000002 gives high 1 and low 2, and a negative offset
  // keeps its sign in the high half. The call overwrites high with that half of the new position.
  LONG high = static_cast<LONG>(offset >> 32);
  ::SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(H(h), static_cast<LONG>(offset), &high, origin);
  // 0xFFFFFFFF is also a valid low half, so only the last error, cleared before the call, tells
  // failure from success.
  if (low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR) return false;
  newPosition = (static_cast<uint64_t>(static_cast<DWORD>(high)) << 32) | low;
  return true;
}

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const UString &path) {
  Close();
  // Others may read the file while it is open here, but not write or delete it.
  HANDLE h = CreateFileW(WidePtr(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

bool InputFile::IsOpen() const { return H(handle_) != INVALID_HANDLE_VALUE; }

// One call gives at most 4 MiB, so callers must loop on read. Success with zero bytes for a
// nonzero size means the end of the file.
bool InputFile::Read(void *data, uint32_t size, uint32_t &read) {
  DWORD got = 0;
  const bool ok = ReadFile(H(handle_), data, size > kMaxChunk ? kMaxChunk : size, &got, nullptr) != 0;
  read = got;
  return ok;
}

bool InputFile::Seek(int64_t offset, uint32_t origin, uint64_t &newPosition) {
  return SeekHandle(handle_, offset, origin, newPosition);
}

bool InputFile::GetLength(uint64_t &length) {
  DWORD high = 0;
  ::SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(H(handle_), &high);
  // As in SeekHandle, a length whose low half is 0xFFFFFFFF is told from a failure by the last
  // error.
  if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return false;
  length = (static_cast<uint64_t>(high) << 32) | low;
  return true;
}

// A handle carries no name here, so info.name keeps its earlier value.
bool InputFile::GetInfo(PathInfo &info) {
  BY_HANDLE_FILE_INFORMATION bhi;
  if (!GetFileInformationByHandle(H(handle_), &bhi)) return false;
  info.attributes = bhi.dwFileAttributes;
  info.creationTime = FromWin(bhi.ftCreationTime);
  info.accessTime = FromWin(bhi.ftLastAccessTime);
  info.modificationTime = FromWin(bhi.ftLastWriteTime);
  info.size = (static_cast<uint64_t>(bhi.nFileSizeHigh) << 32) | bhi.nFileSizeLow;
  return true;
}

void InputFile::Close() {
  if (IsOpen()) CloseHandle(H(handle_));
  // -1 is INVALID_HANDLE_VALUE as an integer, the value IsOpen tests for.
  handle_ = -1;
}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Open(const UString &path, uint32_t disposition) {
  Close();
  HANDLE h = CreateFileW(WidePtr(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

bool OutputFile::IsOpen() const { return H(handle_) != INVALID_HANDLE_VALUE; }

// May write less than asked, since a call is capped at 4 MiB; callers continue from written.
bool OutputFile::Write(const void *data, uint32_t size, uint32_t &written) {
  DWORD put = 0;
  const bool ok = WriteFile(H(handle_), data, size > kMaxChunk ? kMaxChunk : size, &put, nullptr) != 0;
  written = put;
  return ok;
}

bool OutputFile::Seek(int64_t offset, uint32_t origin, uint64_t &newPosition) {
  return SeekHandle(handle_, offset, origin, newPosition);
}

// The end of file is set at the current position, so the position must move there first and stays
// at the new end. Seek again before writing elsewhere.
bool OutputFile::SetLength(uint64_t length) {
  uint64_t pos;
  if (!SeekHandle(handle_, static_cast<int64_t>(length), FILE_BEGIN, pos) || pos != length) return false;
  return SetEndOfFile(H(handle_)) != 0;
}

bool OutputFile::SetTimes(const FileTime *c, const FileTime *a, const FileTime *m) {
  return SetHandleTimes(H(handle_), c, a, m);
}

bool OutputFile::Close() {
  if (!IsOpen()) return true;
  // The result is passed on because a failed close can mean lost data; the handle is dropped
  // either way.
  const bool ok = CloseHandle(H(handle_)) != 0;
  handle_ = -1;
  return ok;
}

bool ReadStandardInput(void *data, uint32_t size, uint32_t &read) {
  DWORD got = 0;
  const bool ok = ReadFile(GetStdHandle(STD_INPUT_HANDLE), data, size, &got, nullptr) != 0;
  read = got;
  // A pipe whose writer has closed reports an error, which here is the normal end of input:
  // success with zero bytes.
  if (!ok && ::GetLastError() == ERROR_BROKEN_PIPE) {
    read = 0;
    return true;
  }
  return ok;
}

static bool WriteStd(DWORD which, const void *data, uint32_t size, uint32_t &written) {
  DWORD put = 0;
  const bool ok = WriteFile(GetStdHandle(which), data, size, &put, nullptr) != 0;
  // Can be less than size, for example on a pipe, so callers must check it.
  written = put;
  return ok;
}

bool WriteStandardOutput(const void *data, uint32_t size, uint32_t &written) {
  return WriteStd(STD_OUTPUT_HANDLE, data, size, written);
}
bool WriteStandardError(const void *data, uint32_t size, uint32_t &written) {
  return WriteStd(STD_ERROR_HANDLE, data, size, written);
}

UString GetSystemErrorText(uint32_t code) {
  wchar_t *buf = nullptr;
  // The system allocates the text and stores its address in buf, hence the cast; LocalFree must
  // release it. Ignoring inserts matters because no arguments are supplied for placeholders in the
  // message.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                 nullptr, code, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
  if (n == 0 || !buf) {
    return AsciiToUString(("Error #" + HexDigits(code, 8)).c_str());
  }
  UString text = FromWide(buf);
  LocalFree(buf);
  // System messages end in a line break, which is removed so the text can stand inside a line.
  if (text.size() >= 2 && text[text.size() - 2] == u'\r' && text.back() == u'\n') text.resize(text.size() - 2);
  return text;
}

// Raised (as an integer failure) when a conversion call fails for a reason
// other than empty input; the program entry reports it as an internal error.
static constexpr int kConversionFailure = 282228;

AString ToConsoleText(const UString &text) {
  // A zero length makes the conversion call fail, so empty text must leave before that counts as
  // an error.
  if (text.empty()) return AString();
  // The first call only measures and the second fills a buffer of exactly that size. Characters
  // the code page lacks become "_".
  const int n = WideCharToMultiByte(CP_OEMCP, 0, WidePtr(text), static_cast<int>(text.size()), nullptr, 0, "_", nullptr);
  if (n <= 0) throw kConversionFailure;
  AString out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, WidePtr(text), static_cast<int>(text.size()), &out[0], n, "_", nullptr);
  return out;
}

// Reads the bytes in the OEM code page, the same one ToConsoleText writes, and throws instead of
// returning partial text.
UString FromConsoleText(const AString &text) {
  UString out;
  if (!CodePageToUString(CP_OEMCP, text, out)) throw kConversionFailure;
  return out;
}

} // namespace selvane::platform
