// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <cerrno>

#include "console.h"
#include "platform/unicode.h"

namespace mogurappa {

std::vector<std::u16string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8ToUtf16(argv[i]));
  return arguments;
}

void WriteStandardStream(StandardStream stream, std::u16string_view text) {
  std::u16string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    lines += text[i];
  }
  const std::string bytes = Utf16ToUtf8(lines);
  const int fd = stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    // A closed stream is no reason to fail the command whose outcome it was to show.
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

// A terminal stays open after its program ends.
bool OwnsConsoleAlone() { return false; }

void WaitForKey() {}

}  // namespace mogurappa
