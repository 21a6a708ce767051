// SPDX-License-Identifier: MIT
#include <string>

#include "unicode.h"

namespace mogurappa {

// Windows names files in UTF-16 itself.
std::filesystem::path PathFromUtf16(std::u16string_view name) {
  return std::filesystem::path(std::wstring(name.begin(), name.end()));
}

std::u16string DisplayPath(const std::filesystem::path& path) {
  const std::wstring& native = path.native();
  return std::u16string(native.begin(), native.end());
}

}  // namespace mogurappa
