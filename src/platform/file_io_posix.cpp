// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "file_io.h"
#include "system_reason.h"
#include "unicode.h"

namespace mogurappa {
namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

bool IsRegularFile(const std::filesystem::path& path) {
  std::u16string error;
  return LookUpPath(path, error) == PathLookup::kRegularFile;
}

PathLookup LookUpPath(const std::filesystem::path& path, std::u16string& error) {
  if (HasNul(path)) return PathLookup::kNoRegularFile;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    return S_ISREG(st.st_mode) ? PathLookup::kRegularFile : PathLookup::kNoRegularFile;
  }
  // Not there, or a file where a folder on the way should be: nothing there either way.
  const int err = errno;
  if (err == ENOENT || err == ENOTDIR) return PathLookup::kNoRegularFile;
  error = Describe(u"を開けませんでした", path, err);
  return PathLookup::kUnreachable;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (HasNul(a) || HasNul(b)) return false;
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

InputFile::~InputFile() { Close(); }

bool InputFile::OpenPath(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer.
  handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle_ < 0) {
    error_ = Describe(u"を開けませんでした", path, errno);
    return false;
  }
  struct stat st;
  if (::fstat(Fd(handle_), &st) != 0) {
    error_ = Describe(u"を開けませんでした", path, errno);
    Close();
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    NotRegularFile();
    Close();
    return false;
  }
  ::fcntl(Fd(handle_), F_SETFL, ::fcntl(Fd(handle_), F_GETFL) & ~O_NONBLOCK);
  return true;
}

std::ptrdiff_t InputFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(Fd(handle_), buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    error_ = Describe(u"を読み込めませんでした", path_, errno);
    return -1;
  }
}

bool InputFile::Rewind() {
  if (::lseek(Fd(handle_), 0, SEEK_SET) == 0) return true;
  error_ = Describe(u"を読み込めませんでした", path_, errno);
  return false;
}

void InputFile::Close() {
  if (handle_ != kNoFile) ::close(Fd(handle_));
  handle_ = kNoFile;
}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::CreatePath(const std::filesystem::path& path) {
  handle_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (handle_ >= 0) {
    // The replacement keeps the permissions the user gave the file it replaces.
    struct stat st;
    if (!target_.empty() && ::stat(target_.c_str(), &st) == 0)
      ::fchmod(Fd(handle_), st.st_mode & 07777);
    return true;
  }
  const int err = errno;
  name_taken_ = err == EEXIST;
  error_ = Describe(target_.empty() ? u"を作成できませんでした" : u"に書き込めませんでした",
                    Named(), err);
  return false;
}

bool OutputFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(Fd(handle_), data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = Describe(u"に書き込めませんでした", Named(), errno);
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::Sync() {
  if (::fsync(Fd(handle_)) == 0) return true;
  error_ = Describe(u"に書き込めませんでした", Named(), errno);
  return false;
}

bool OutputFile::Close() {
  if (handle_ == kNoFile) return true;
  const int rc = ::close(Fd(handle_));
  handle_ = kNoFile;
  if (rc == 0 || errno == EINTR) return true;
  error_ = Describe(u"に書き込めませんでした", Named(), errno);
  return false;
}

bool OutputFile::AimAt(const std::filesystem::path& target) {
  target_ = target;
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    // A dangling link is replaced itself: there is no file behind it to keep.
    const std::filesystem::path resolved = std::filesystem::canonical(target, ec);
    if (!ec) target_ = resolved;
  }
  // Caught here, before anything is written, since the rename would fail only at the end.
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error_ = Describe(u"に書き込めませんでした", target_, EISDIR);
    return false;
  }
  if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0) {
    error_ = Describe(u"に書き込めませんでした", target_, errno);
    return false;
  }
  return true;
}

bool OutputFile::ReplaceTarget() {
  if (::rename(path_.c_str(), target_.c_str()) == 0) return true;
  error_ = Describe(u"を置き換えられませんでした", target_, errno);
  return false;
}

bool OutputFile::ReplaceTargetWithoutWriteOut() {
#ifdef __linux__
  // Only with a regular file: swapped with a folder, the old one could not be removed.
  struct stat old {};
  if (::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(path_.c_str());
    return true;
  }
#endif
  // No old file, or a file system that cannot swap: a rename reports any failure as before.
  return ReplaceTarget();
}

void RemoveFileQuietly(const std::filesystem::path& path) { ::unlink(path.c_str()); }

}  // namespace mogurappa
