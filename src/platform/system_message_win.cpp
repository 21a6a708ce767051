// SPDX-License-Identifier: MIT
#include "system_message_win.h"

#include <windows.h>

#include <cstdio>

namespace mogurappa {

std::u16string SystemErrorMessage(unsigned long err) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string message(text, text + n);
  LocalFree(text);
  while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n')) {
    message.pop_back();
  }
  if (message.empty()) {
    // Codes the system has no text for still tell a supporter what happened.
    char code[32];
    std::snprintf(code, sizeof code, "%lu", err);
    message = u"エラー " + std::u16string(code, code + std::char_traits<char>::length(code));
  }
  return message;
}

}  // namespace mogurappa
