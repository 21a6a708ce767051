// SPDX-License-Identifier: MIT
#include "unicode.h"

namespace mogurappa {

// Decodes one sequence per pass: the lead byte sets the length and the smallest value allowed,
// then the whole sequence is checked before anything is written. Utf16ToUtf8 goes the other way,
// and both put U+FFFD where the input is malformed.
std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b0 = static_cast<unsigned char>(in[i]);
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
      len = 1, cp = b0;
    } else if (b0 >= 0xC2 && b0 < 0xE0) {
      len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 < 0xF0) {
      len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 < 0xF5) {
      len = 4, cp = b0 & 0x07, min = 0x10000;
    }
    // A stray continuation byte leaves len at 0; a sequence cut off by the end fails here, before
    // the loop could read past it.
    bool ok = len > 0 && i + len <= in.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(in[i + k]);
      ok = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    // min rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    ok = ok && cp >= min && cp <= 0x10FFFF &&
         !(cp <= 0xFFFF && IsSurrogate(static_cast<char16_t>(cp)));
    if (!ok) {
      out.push_back(u'\uFFFD');
      // Only one byte is skipped, so a valid character right after a bad lead byte survives; a
      // truncated E3 81 gives two U+FFFD.
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  // The worst case is three bytes per unit; a surrogate pair takes four for two.
  out.reserve(in.size() * 3);
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (IsHighSurrogate(in[i]) && i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      // Steps over the low half, already used.
      ++i;
    } else if (IsSurrogate(in[i])) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string QuotedPath(const std::filesystem::path& path) {
  // Appended to the opening bracket rather than inserted before the name: GCC 12 warns at -O3
  // about the insert (-Wrestrict) where nothing overlaps.
  std::u16string quoted = u"「";
  // Comes from the platform's own source; on POSIX, undecodable bytes show as U+FFFD.
  quoted += DisplayPath(path);
  quoted += u"」";
  return quoted;
}

}  // namespace mogurappa
