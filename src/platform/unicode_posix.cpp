// SPDX-License-Identifier: MIT
#include "unicode.h"

namespace mogurappa {

// On POSIX a file name is bytes; taken and shown as UTF-8, which is what the desktop writes.
std::filesystem::path PathFromUtf16(std::u16string_view name) {
  return std::filesystem::path(Utf16ToUtf8(name));
}

std::u16string DisplayPath(const std::filesystem::path& path) { return Utf8ToUtf16(path.native()); }

}  // namespace mogurappa
