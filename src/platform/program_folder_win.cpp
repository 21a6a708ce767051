// SPDX-License-Identifier: MIT

// The program's folder from the path Windows loaded it from.
#include <windows.h>

#include <vector>

#include "program_folder.h"
#include "system_message_win.h"

namespace mogurappa {

std::optional<std::filesystem::path> ExecutableFolderService::ProgramFolder() {
  error_.clear();
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      error_ =
          u"プログラムのフォルダーがわかりません（" + SystemErrorMessage(GetLastError()) + u"）";
      return std::nullopt;
    }
    // A path too long for the buffer is cut off and n equals the buffer's size, so only a smaller
    // n means a whole path: 259 characters fit in 260, while n = 260 retries with 520.
    if (n < buffer.size()) {
      return std::filesystem::path(std::wstring(buffer.data(), n)).parent_path();
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace mogurappa
