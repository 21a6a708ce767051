// SPDX-License-Identifier: MIT
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "console.h"
#include "cp932.h"
#include "unicode.h"

namespace mogurappa {

std::vector<std::u16string> CommandLineArguments(int, char**) {
  std::vector<std::u16string> arguments;
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    arguments.emplace_back(reinterpret_cast<const char16_t*>(words[i]));
  }
  ::LocalFree(words);
  return arguments;
}

namespace {

// A program of the window subsystem has no streams unless its caller redirected them; started
// from a console, it writes to that console.
HANDLE StreamHandle(StandardStream stream) {
  const DWORD id = stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
  HANDLE handle = ::GetStdHandle(id);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) return handle;
  static HANDLE console = [] {
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED) {
      return INVALID_HANDLE_VALUE;
    }
    return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  }();
  return console;
}

}  // namespace

void WriteStandardStream(StandardStream stream, std::u16string_view text) {
  HANDLE handle = StreamHandle(stream);
  if (handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (::GetConsoleMode(handle, &mode)) {
    DWORD written = 0;
    ::WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.data()),
                    static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  // Redirected: in the console's code page, or the ANSI code page without a console, as cmd's
  // `type` and `for /f` read what a program writes; code page 932 by the program's own table.
  UINT code_page = ::GetConsoleOutputCP();
  if (code_page == 0) code_page = ::GetACP();
  std::string bytes;
  if (code_page == 932) {
    bytes = EncodeCp932(text);
  } else if (code_page == CP_UTF8) {
    bytes = Utf16ToUtf8(text);
  } else {
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size = static_cast<int>(text.size());
    const int n = ::WideCharToMultiByte(code_page, 0, wide, size, nullptr, 0, nullptr, nullptr);
    if (n > 0) {
      bytes.resize(static_cast<std::size_t>(n));
      ::WideCharToMultiByte(code_page, 0, wide, size, bytes.data(), n, nullptr, nullptr);
    }
  }
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD written = 0;
    if (!::WriteFile(handle, data, static_cast<DWORD>(left), &written, nullptr) || written == 0) {
      return;
    }
    data += written;
    left -= written;
  }
}

}  // namespace mogurappa
