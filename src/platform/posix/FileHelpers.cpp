// POSIX form of the installer's file operations. Deletion at the next restart
// does not exist here and always fails.
#include "platform/FileHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/NativePath.h"

namespace selvane::platform {

// stat follows links, so a link whose target is gone counts as missing.
bool PathExists(const UString &path) {
  struct stat st;
  return !path.empty() && stat(NativePath(path).c_str(), &st) == 0;
}

bool RemoveFile(const UString &path) {
  const std::string native = NativePath(path);
  struct stat st;
  // lstat looks at the link itself, so a link to a folder passes this test and only the link is
  // removed.
  if (lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;  // read-only, as on Windows
  return unlink(native.c_str()) == 0;
}

// write may take fewer bytes than it is given, so the loop moves on by what was taken until
// nothing is left; a signal merely repeats the call.
static bool WriteAll(int fd, const void *data, size_t size) {
  const char *p = static_cast<const char *>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool CopyFileOver(const UString &source, const UString &destination) {
  const int in = open(NativePath(source).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  // A folder can be opened for reading too, so the type is checked here, before the destination is
  // opened and emptied.
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  // O_NOFOLLOW makes the open fail when the destination is itself a symbolic link. The source's
  // permissions, reduced by the umask, apply only to a file created here.
  const int out = open(NativePath(destination).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                       st.st_mode & 0777);
  bool ok = out >= 0;
  char buf[1 << 16];
  while (ok) {
    const ssize_t n = read(in, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = WriteAll(out, buf, static_cast<size_t>(n));
  }
  close(in);
  // Closing can report a write error that was held back, so its result counts as well. After a
  // failure the partial destination stays on disk.
  if (out >= 0 && close(out) != 0) ok = false;
  return ok;
}

bool RenameFile(const UString &from, const UString &to) {
  const std::string target = NativePath(to);
  struct stat st;
  // rename would silently replace an existing file, so any entry at the target, even a dangling
  // link, is refused first.
  if (lstat(target.c_str(), &st) == 0) return false;
  return rename(NativePath(from).c_str(), target.c_str()) == 0;
}

bool MoveFileReplacing(const UString &from, const UString &to) {
  return rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool ScheduleDeleteAtRestart(const UString &) { return false; }

bool IsSameFile(const UString &a, const UString &b) {
  struct stat sa, sb;
  if (stat(NativePath(a).c_str(), &sa) != 0 || stat(NativePath(b).c_str(), &sb) != 0) return false;
  // Device and inode together identify a file, so two hard links, or a link and its target, count
  // as the same.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool AppendToFile(const UString &path, const std::string &bytes) {
  const int fd = open(NativePath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, bytes.data(), bytes.size());
  // close comes first in the expression so that the descriptor is released even when the write
  // failed.
  return close(fd) == 0 && ok;
}

NewFile::~NewFile() { Close(); }

bool NewFile::Create(const UString &path) {
  Close();
  // O_EXCL makes the call fail if the name is already taken, so an existing file is never opened
  // or changed.
  const int fd = open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  handle_ = fd;
  return true;
}

bool NewFile::Write(const void *data, size_t size) {
  return handle_ >= 0 && WriteAll(static_cast<int>(handle_), data, size);
}

bool NewFile::WriteAt(uint64_t offset, const void *data, size_t size) {
  if (handle_ < 0) return false;
  const int fd = static_cast<int>(handle_);
  const char *p = static_cast<const char *>(data);
  while (size > 0) {
    // pwrite does not move the file position, so a later Write goes on where the last Write ended.
    const ssize_t put = pwrite(fd, p, size, static_cast<off_t>(offset));
    if (put <= 0) {
      if (put < 0 && errno == EINTR) continue;
      return false;
    }
    p += put;
    offset += static_cast<uint64_t>(put);
    size -= static_cast<size_t>(put);
  }
  return true;
}

bool NewFile::Close() {
  if (handle_ < 0) return true;
  const int r = close(static_cast<int>(handle_));
  handle_ = -1;
  return r == 0;
}

} // namespace selvane::platform
