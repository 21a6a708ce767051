// SPDX-License-Identifier: MIT

// Text as a UTF-16 file with its byte-order mark, as Excel saves 「Unicode テキスト」
// (little-endian) and other programs save big-endian. Any code unit can be written, a lone
// surrogate included.
#pragma once

#include <string>
#include <string_view>

namespace mogurappa::test_support {

inline std::string Utf16File(std::u16string_view text, bool big_endian = false) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t c : text) {
    const char high = static_cast<char>(c >> 8);
    const char low = static_cast<char>(c & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

}  // namespace mogurappa::test_support
