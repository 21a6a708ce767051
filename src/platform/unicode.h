// SPDX-License-Identifier: MIT

// UTF-8 and UTF-16 for the few places where text meets the operating system's own strings
// (file names, error descriptions).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace mogurappa {

// The halves of a UTF-16 surrogate pair: a character beyond U+FFFF is one high then one low.
constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// One character of UTF-8 at the start of n bytes (n > 0): its code point and its length, or, where
// the bytes are no character, ok false and the length of the maximal subpart, the longest start
// of some character that is there (at least one byte). Each such subpart is one U+FFFD, as
// Unicode recommends: a character cut short is one replacement, not one per byte.
struct Utf8Character {
  char32_t code_point;
  std::size_t size;
  bool ok;
};
constexpr Utf8Character NextUtf8Character(const unsigned char* p, std::size_t n) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t size = 0;
  char32_t cp = 0;
  // The range of the second byte, narrower after some first bytes: this rules out the overlong
  // forms, the surrogates and the code points beyond U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3, cp = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    size = 4, cp = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return {0xFFFD, 1, false};
  }
  for (std::size_t k = 1; k < size; ++k) {
    if (k >= n || p[k] < low || p[k] > high) return {0xFFFD, k, false};
    cp = cp << 6 | (p[k] & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {cp, size, true};
}

// Malformed input becomes U+FFFD; these never fail.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// UTF-16 bytes in either byte order, as UTF-8, piece after piece: a piece may end anywhere, in
// a code unit or between the halves of a pair. A surrogate without its other half is U+FFFD, and
// so is an odd byte left at the end.
class Utf16BytesToUtf8 {
 public:
  explicit Utf16BytesToUtf8(bool big_endian = false) : big_endian_(big_endian) {}
  // At most this many bytes of UTF-8 for n bytes of UTF-16 given to Convert.
  static constexpr std::size_t Room(std::size_t n) { return (n / 2 + 2) * 3; }
  // Returns the bytes written to out.
  std::size_t Convert(const unsigned char* in, std::size_t n, char* out);
  // What is still held at the end of the text.
  std::size_t Finish(char* out);

 private:
  bool big_endian_;
  int odd_byte_ = -1;            // the first byte of a code unit cut by the piece's end
  char16_t high_surrogate_ = 0;  // waiting for its low half
};

// A file name typed or chosen by the user, as the operating system wants it.
std::filesystem::path PathFromUtf16(std::u16string_view name);

// A file name as the user should read it in a message.
std::u16string DisplayPath(const std::filesystem::path& path);
// The same in the brackets messages put a name in: 「name」.
std::u16string QuotedPath(const std::filesystem::path& path);

}  // namespace mogurappa
