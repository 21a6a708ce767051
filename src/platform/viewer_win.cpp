// SPDX-License-Identifier: MIT

// Notepad started through CreateProcessW with an argument list of one, never through a shell.
#include <windows.h>

#include <vector>

#include "notepad_viewer.h"
#include "system_reason.h"
#include "unicode.h"
#include "viewer.h"

namespace mogurappa {
namespace {

// By its full path: a bare name would be looked for in the program's own folder and in the
// current folder first, where any program called notepad.exe would be started instead. Empty
// when the system cannot say where its folder is.
std::u16string SystemNotepad() {
  std::vector<wchar_t> folder(MAX_PATH);
  UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  if (length >= folder.size()) {
    folder.resize(length);
    length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  }
  if (length == 0 || length >= folder.size()) return {};
  return std::u16string(folder.begin(), folder.begin() + length) + u"\\notepad.exe";
}

}  // namespace

NotepadViewer::NotepadViewer() : program_(SystemNotepad()) {}

std::u16string QuoteCommandLineArgument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string_view::npos) {
    return std::u16string(argument);
  }
  // Backslashes are literal unless they come before a quote: there, and before the closing
  // quote, each must be doubled.
  std::u16string quoted = u"\"";
  std::size_t backslashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      quoted.append(backslashes * 2 + 1, u'\\');
    } else {
      quoted.append(backslashes, u'\\');
    }
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, u'\\');
  quoted.push_back(u'"');
  return quoted;
}

std::u16string NotepadCommandLine(std::u16string_view program, const std::filesystem::path& file) {
  // The program's own name is read without escapes; a name with spaces needs only the quotes.
  std::u16string line = program.find_first_of(u" \t") == std::u16string_view::npos
                            ? std::u16string(program)
                            : u"\"" + std::u16string(program) + u"\"";
  std::filesystem::path preferred = file;
  const std::wstring& native = preferred.make_preferred().native();
  line += u' ';
  line += QuoteCommandLineArgument(std::u16string(native.begin(), native.end()));
  return line;
}

bool NotepadViewer::OpenInViewer(const std::filesystem::path& file) {
  error_.clear();
  const auto fail = [&](const std::u16string& what, const std::u16string& why) {
    error_ = ViewerNotStarted(std::filesystem::path(file).make_preferred(), what, why);
    return false;
  };
  if (program_.empty()) return fail(u"メモ帳", u"システムのフォルダーがわかりません");
  const std::u16string line = NotepadCommandLine(program_, file);
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::vector<wchar_t> command(line.begin(), line.end());
  command.push_back(L'\0');

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMAXIMIZED;
  PROCESS_INFORMATION process{};
  const std::wstring program(program_.begin(), program_.end());
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    const DWORD code = GetLastError();
    return fail(u"メモ帳「" + program_ + u"」", SystemReason(code));
  }
  // Not waited for, not tracked: the user closes it when done.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

std::unique_ptr<ViewerService> DefaultViewer() { return std::make_unique<NotepadViewer>(); }

}  // namespace mogurappa
