// SPDX-License-Identifier: MIT

// Files through the wide-character Windows API, so every name the user can type works.
#include <windows.h>

#include <cstring>
#include <system_error>
#include <vector>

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

namespace {

// The console devices answer in any folder, with or without an extension (NUL.txt is NUL).
bool IsConsoleDeviceName(const std::filesystem::path& path) {
  std::wstring stem = path.filename().native();
  const std::size_t dot = stem.find(L'.');
  if (dot != std::wstring::npos) stem.resize(dot);
  while (!stem.empty() && (stem.back() == L' ' || stem.back() == L':')) stem.pop_back();
  for (wchar_t& c : stem) c = static_cast<wchar_t>(c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c);
  return stem == L"CON" || stem == L"NUL" || stem == L"CONOUT$" || stem == L"PRN" || stem == L"AUX";
}

bool SetDeleteOnClose(HANDLE h, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Renamed by its handle, so that the name it gets is the file this process wrote.
bool RenameByHandle(HANDLE h, const std::filesystem::path& target) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(target, ec);
  const std::wstring& name = ec ? target.native() : absolute.native();
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, name.data(), name.size() * sizeof(wchar_t));
  return SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) !=
         0;
}

}  // namespace

// Every temporary file is named here.
void UseNamedTemporaryFiles(bool) {}

OutputPlan PlanOutput(const std::filesystem::path& path) {
  OutputPlan plan;
  plan.file = path;
  if (IsStandardOutputName(path)) {
    plan.kind = OutputKind::kWrittenInto;
    plan.stream = reinterpret_cast<std::intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE));
    return plan;
  }
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // A console device that will not be looked at without access is still one to write into.
    if (IsConsoleDeviceName(path)) plan.kind = OutputKind::kWrittenInto;
    return plan;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const DWORD type = GetFileType(h);
  const bool known = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    plan.kind = OutputKind::kWrittenInto;
  } else if (type == FILE_TYPE_DISK && known &&
             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return RefusedOutput(OutputRefusal::kNotRegularFile, path);
  } else if (type != FILE_TYPE_DISK && IsConsoleDeviceName(path)) {
    plan.kind = OutputKind::kWrittenInto;
  }
  return plan;
}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::OpenStream() {
  if (plan_.stream != -1 && plan_.stream != 0) {
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), Native(plan_.stream), GetCurrentProcess(), &copy, 0,
                        FALSE, DUPLICATE_SAME_ACCESS)) {
      handle_ = reinterpret_cast<std::intptr_t>(copy);
      return true;
    }
  } else {
    HANDLE h = CreateFileW(target_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(h);
      return true;
    }
  }
  error_ = Describe(u"に書き込めませんでした", target_, GetLastError());
  return false;
}

bool OutputFile::OpenTemporary() {
  const DWORD attributes = GetFileAttributesW(target_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    error_ = Describe(u"に書き込めませんでした", target_, ERROR_ACCESS_DENIED);
    return false;
  }
  DWORD err = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path name = TemporaryName(target_);
    // No sharing: nobody else opens it while it lives. A new file inherits the folder's access
    // rights, as a file written in place would.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(h);
      named_ = name;
      // Deleted when its handle closes, however the process ends, until it is renamed.
      if (!SetDeleteOnClose(h, true)) slot_ = 0;  // marks a file to remove by name
      return true;
    }
    err = GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
  }
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  // A folder that may not be written is what the user must change, not the file.
  error_ = Describe(u"に書き込めませんでした", err == ERROR_ACCESS_DENIED ? folder : target_, err);
  return false;
}

bool OutputFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(Native(handle_), data, chunk, &written, nullptr)) {
      error_ = Describe(u"に書き込めませんでした", target_, GetLastError());
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

void OutputFile::Close() {
  if (handle_ != kNoFile) CloseHandle(Native(handle_));
  handle_ = kNoFile;
}

void OutputFile::ForgetName(bool remove) {
  if (remove && slot_ == 0 && !named_.empty()) DeleteFileW(named_.c_str());
  slot_ = -1;
  named_.clear();
}

void OutputFile::Abandon() {
  Close();
  ForgetName(true);
}

bool OutputFile::Commit(bool sync_first) {
  if (handle_ == kNoFile) return false;
  HANDLE h = Native(handle_);
  if (written_into()) {
    handle_ = kNoFile;
    if (CloseHandle(h)) return true;
    error_ = Describe(u"に書き込めませんでした", target_, GetLastError());
    return false;
  }
  if (sync_first && !FlushFileBuffers(h)) {
    error_ = Describe(u"に書き込めませんでした", target_, GetLastError());
    Abandon();
    return false;
  }
  // Kept only from the moment it takes the target's name.
  if (SetDeleteOnClose(h, false) && RenameByHandle(h, target_)) {
    Close();
    slot_ = -1;
    named_.clear();
    return true;
  }
  DWORD err = GetLastError();
  SetDeleteOnClose(h, true);
  slot_ = 0;
  Abandon();
  if (err == ERROR_ACCESS_DENIED) {
    // A file another program holds open is refused as if access were denied; asking for the
    // right to delete it, shared with nobody, tells the two apart (also when that program lets
    // others delete it), so the user learns to close that program.
    HANDLE old = CreateFileW(target_.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (old != INVALID_HANDLE_VALUE) {
      CloseHandle(old);
    } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
      err = ERROR_SHARING_VIOLATION;
    }
  }
  error_ = Describe(u"を置き換えられませんでした", target_, err);
  return false;
}

void RemoveFileQuietly(const std::filesystem::path& path) { DeleteFileW(path.c_str()); }

}  // namespace mogurappa
