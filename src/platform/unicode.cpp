// SPDX-License-Identifier: MIT
#include "unicode.h"

namespace mogurappa {

// Malformed bytes need no branch here: NextUtf8Character already gives U+FFFD for them and a size
// of at least one, so the loop always moves on.
std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  // Enough for any input, since no character gives more UTF-16 units than it has UTF-8 bytes.
  out.reserve(in.size());
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  for (std::size_t i = 0; i < in.size();) {
    const Utf8Character c = NextUtf8Character(p + i, in.size() - i);
    i += c.size;
    char32_t cp = c.code_point;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, make 0xD83D and the lower ten,
      // 0x200, make 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  // Three bytes per unit is the worst case: a surrogate pair takes two units but only four bytes.
  out.reserve(in.size() * 3);
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    // The length is tested before in[i + 1] is read; a high surrogate at the very end falls
    // through to U+FFFD.
    if (IsHighSurrogate(in[i]) && i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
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

namespace {

// Writes one to four bytes without a bounds check and returns the position after them, so the
// caller must have made room.
char* PutUtf8(char* out, char32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace

// out needs Room(n) bytes, which also covers what an earlier piece left behind: with a high
// surrogate and an odd byte held, a single new byte can yield two characters of three bytes, and
// Room(1) is 6.
std::size_t Utf16BytesToUtf8::Convert(const unsigned char* in, std::size_t n, char* out) {
  char* p = out;
  std::size_t i = 0;
  while (i < n) {
    char16_t unit;
    // A byte held from the last piece goes first: in little-endian text, 0x42 held and 0x30
    // arriving give U+3042.
    if (odd_byte_ >= 0) {
      const auto first = static_cast<unsigned char>(odd_byte_);
      unit = static_cast<char16_t>(big_endian_ ? first << 8 | in[i] : in[i] << 8 | first);
      odd_byte_ = -1;
      i += 1;
    } else if (i + 1 < n) {
      unit = static_cast<char16_t>(big_endian_ ? in[i] << 8 | in[i + 1] : in[i + 1] << 8 | in[i]);
      i += 2;
    } else {
      odd_byte_ = in[i];
      break;
    }
    if (high_surrogate_ != 0) {
      if (IsLowSurrogate(unit)) {
        p = PutUtf8(p, 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) +
                           (unit - 0xDC00));
        high_surrogate_ = 0;
        continue;
      }
      // No continue here: the unit that failed to complete the pair is still handled below, and
      // may itself be a high surrogate that starts another.
      p = PutUtf8(p, 0xFFFD);
      high_surrogate_ = 0;
    }
    if (IsHighSurrogate(unit)) {
      high_surrogate_ = unit;
    } else {
      p = PutUtf8(p, IsLowSurrogate(unit) ? 0xFFFD : unit);
    }
  }
  return static_cast<std::size_t>(p - out);
}

// Writes up to six bytes, in text order, as a held surrogate came before a held byte. Clearing
// both lets the object take another text in the same byte order.
std::size_t Utf16BytesToUtf8::Finish(char* out) {
  char* p = out;
  if (high_surrogate_ != 0) p = PutUtf8(p, 0xFFFD);
  if (odd_byte_ >= 0) p = PutUtf8(p, 0xFFFD);
  high_surrogate_ = 0;
  odd_byte_ = -1;
  return static_cast<std::size_t>(p - out);
}

std::u16string QuotedPath(const std::filesystem::path& path) {
  // Appended to the opening bracket rather than inserted before the name: GCC 12 warns at -O3
  // about the insert (-Wrestrict) where nothing overlaps.
  std::u16string quoted = u"「";
  // For reading only: on POSIX, name bytes that are not UTF-8 appear as U+FFFD, so the result may
  // not lead back to the file.
  quoted += DisplayPath(path);
  quoted += u"」";
  return quoted;
}

}  // namespace mogurappa
