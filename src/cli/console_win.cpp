// SPDX-License-Identifier: MIT
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "console.h"
#include "platform/unicode.h"
#include "text/cp932.h"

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

// True when the code page has no bytes for the character (one UTF-16 unit or a surrogate pair).
bool LostInCodePage(std::u16string_view character, UINT code_page) {
  if (code_page == CP_UTF8) return false;
  if (code_page == 932) {
    std::string scratch;
    return AppendEncodedCp932(character, scratch) != 0;
  }
  BOOL used_default = FALSE;
  const int n = ::WideCharToMultiByte(
      code_page, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(character.data()),
      static_cast<int>(character.size()), nullptr, 0, nullptr, &used_default);
  return n <= 0 || used_default;
}

std::u16string CodePointText(std::u16string_view character) {
  char32_t code = character[0];
  if (character.size() == 2) code = 0x10000 + ((code - 0xD800) << 10) + (character[1] - 0xDC00);
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string hex;
  for (; code != 0 || hex.size() < 4; code >>= 4) hex.insert(hex.begin(), kDigits[code & 0xF]);
  return u"(U+" + hex + u")";
}

// The code page writes a character it cannot hold as "?", and the reader could not tell which it
// was (the notice of the characters lost in tmp.txt names the first one): its code point follows,
// after the closing bracket when it stands quoted alone, as in 「?」(U+9DD7).
std::u16string WithCodePointsOfLost(std::u16string_view text, UINT code_page) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n =
        IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
    const std::u16string_view character = text.substr(i, n);
    out += character;
    i += n;
    if (text[i - 1] < 0x80 || !LostInCodePage(character, code_page)) continue;
    if (i < text.size() && text[i] == u'」') {
      out += text[i];
      ++i;
    }
    out += CodePointText(character);
  }
  return out;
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
  const std::u16string marked = WithCodePointsOfLost(text, code_page);
  text = marked;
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

bool OwnsConsoleAlone() {
  DWORD processes[2] = {};
  if (::GetConsoleProcessList(processes, 2) != 1) return false;
  // A program that starts it with its streams redirected to files or pipes gets a console too,
  // and must never be kept waiting: only a console the user reads and types into counts.
  const auto interactive = [](DWORD id) {
    HANDLE handle = ::GetStdHandle(id);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE ||
           ::GetFileType(handle) == FILE_TYPE_CHAR;
  };
  return interactive(STD_INPUT_HANDLE) && interactive(STD_ERROR_HANDLE);
}

void WaitForKey() {
  HANDLE input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return;
  // Only a key pressed from now on: not the release of the one that started the program.
  ::FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record = {};
    DWORD read = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &read) || read == 0) break;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
  }
  ::CloseHandle(input);
}

}  // namespace mogurappa
