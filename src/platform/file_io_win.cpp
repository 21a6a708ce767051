// SPDX-License-Identifier: MIT

// Files through the wide-character Windows API, so every name the user can type works.
#include <windows.h>

#include <system_error>

#include "file_io.h"
#include "system_reason.h"
#include "unicode.h"

namespace mogurappa {

bool IsRegularFile(const std::filesystem::path& path) {
  std::u16string error;
  return LookUpPath(path, error) == PathLookup::kRegularFile;
}

PathLookup LookUpPath(const std::filesystem::path& path, std::u16string& error) {
  if (HasNul(path)) return PathLookup::kNoRegularFile;
  // Devices such as NUL or CON answer GetFileAttributesW like files do, in any folder; only an
  // opened handle tells them apart. Opening for no access reads nothing and locks nothing.
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    switch (code) {
      // Nothing there: no such file, folder, drive or share, or a name no file can have (the
      // wildcards * and ? among others).
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_DRIVE:
      case ERROR_INVALID_NAME:
      case ERROR_BAD_PATHNAME:
      case ERROR_DIRECTORY:
      case ERROR_BAD_NETPATH:
      case ERROR_BAD_NET_NAME:
        return PathLookup::kNoRegularFile;
      default:
        error = Describe(u"を開けませんでした", path, code);
        return PathLookup::kUnreachable;
    }
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool regular = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                       !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(h);
  return regular ? PathLookup::kRegularFile : PathLookup::kNoRegularFile;
}

namespace {

HANDLE Native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The volume and the file's index on it: the same for every name of one file.
bool FileIdentity(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return known;
}

}  // namespace

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (HasNul(a) || HasNul(b)) return false;
  BY_HANDLE_FILE_INFORMATION ia, ib;
  return FileIdentity(a, ia) && FileIdentity(b, ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

InputFile::~InputFile() { Close(); }

bool InputFile::OpenPath(const std::filesystem::path& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = Describe(u"を開けませんでした", path, GetLastError());
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    NotRegularFile();
    Close();
    return false;
  }
  return true;
}

std::ptrdiff_t InputFile::Read(char* buffer, std::size_t size) {
  DWORD n = 0;
  const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (ReadFile(Native(handle_), buffer, want, &n, nullptr)) return n;
  error_ = Describe(u"を読み込めませんでした", path_, GetLastError());
  return -1;
}

bool InputFile::Rewind() {
  LARGE_INTEGER start{};
  if (SetFilePointerEx(Native(handle_), start, nullptr, FILE_BEGIN)) return true;
  error_ = Describe(u"を読み込めませんでした", path_, GetLastError());
  return false;
}

void InputFile::Close() {
  if (handle_ != kNoFile) CloseHandle(Native(handle_));
  handle_ = kNoFile;
}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::CreatePath(const std::filesystem::path& path) {
  // A new file inherits the folder's access rights, as a file written in place would.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    handle_ = reinterpret_cast<std::intptr_t>(h);
    return true;
  }
  const DWORD err = GetLastError();
  name_taken_ = err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS;
  error_ = Describe(target_.empty() ? u"を作成できませんでした" : u"に書き込めませんでした",
                    Named(), err);
  return false;
}

bool OutputFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(Native(handle_), data, chunk, &written, nullptr)) {
      error_ = Describe(u"に書き込めませんでした", Named(), GetLastError());
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

bool OutputFile::Sync() {
  if (FlushFileBuffers(Native(handle_))) return true;
  error_ = Describe(u"に書き込めませんでした", Named(), GetLastError());
  return false;
}

bool OutputFile::Close() {
  if (handle_ == kNoFile) return true;
  const BOOL ok = CloseHandle(Native(handle_));
  handle_ = kNoFile;
  if (ok) return true;
  error_ = Describe(u"に書き込めませんでした", Named(), GetLastError());
  return false;
}

bool OutputFile::AimAt(const std::filesystem::path& target) {
  target_ = target;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  // The system gives a folder in the way the same code as a missing permission.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error_ = QuotedPath(target) + u"に書き込めませんでした（" + reason::kIsFolder + u"）";
    return false;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    error_ = Describe(u"に書き込めませんでした", target, ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

bool OutputFile::ReplaceTarget() {
  if (MoveFileExW(path_.c_str(), target_.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  DWORD err = GetLastError();
  if (err == ERROR_ACCESS_DENIED) {
    // A file another program holds open is refused as if access were denied; asking for the
    // right to delete it, shared with nobody, tells the two apart (also when that program lets
    // others delete it), so the user learns to close that program.
    HANDLE h = CreateFileW(target_.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
    } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
      err = ERROR_SHARING_VIOLATION;
    }
  }
  error_ = Describe(u"を置き換えられませんでした", target_, err);
  return false;
}

bool OutputFile::ReplaceTargetWithoutWriteOut() { return ReplaceTarget(); }

void RemoveFileQuietly(const std::filesystem::path& path) { DeleteFileW(path.c_str()); }

}  // namespace mogurappa
