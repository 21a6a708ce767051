// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cstdlib>
#include <string>

#include "file_io.h"
#include "output_folder.h"
#include "output_folder_system.h"
#include "unicode.h"

namespace mogurappa {

std::optional<std::filesystem::path> UserDataRoot() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || *local == L'\0') return std::nullopt;
  return std::filesystem::path(local);
}

std::u16string FolderFailureReason(const std::error_code& ec) {
  // The system's own text comes in the ANSI code page here; the number is enough to look it up.
  return u"エラー " + Utf8ToUtf16(std::to_string(ec.value()));
}

bool SameFolderName(const std::filesystem::path& a, const std::filesystem::path& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::vector<std::filesystem::path> SystemFolders() {
  std::vector<std::filesystem::path> folders;
  for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"}) {
    const wchar_t* value = _wgetenv(name);
    if (value != nullptr && *value != L'\0') folders.emplace_back(value);
  }
  return folders;
}

bool HasInstallersMark(const std::filesystem::path& folder) {
  // The uninstaller rather than the installer's registry entry: it lies in the very folder it
  // removes, so a copy unpacked or copied elsewhere never counts, and /D= folders do.
  return IsRegularFile(folder / MOGURAPPA_WINDOWS_UNINSTALLER);
}

}  // namespace mogurappa
