// Notepad started through CreateProcessW with an argument list of one, never through a shell.
#include <windows.h>

#include <vector>

#include "notepad_viewer.h"
#include "system_reason.h"

namespace mogurappa {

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
  const std::u16string line = NotepadCommandLine(program_, file);
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::vector<wchar_t> command(line.begin(), line.end());
  command.push_back(L'\0');

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMAXIMIZED;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    error_ =
        u"「" + program_ + u"」を起動できませんでした（" + SystemReason(GetLastError()) + u"）";
    return false;
  }
  // Not waited for, not tracked: the user closes it when done.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace mogurappa
