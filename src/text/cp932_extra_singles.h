// SPDX-License-Identifier: MIT

// Five single bytes of code page 932 that Windows converts and glibc's table lacks: 0x80 is
// U+0080, and 0xA0, 0xFD, 0xFE and 0xFF are characters of the private use area. Both conversions
// handle them here, so a file's bytes come back the same on every system and every version of
// Windows' table (Wine's reads 0xA0 and 0xFD to 0xFF as invalid).
#pragma once

namespace mogurappa {

// The character of byte b when it stands alone, or 0 when b is none of the five.
constexpr char16_t Cp932ExtraSingle(unsigned char b) {
  switch (b) {
    case 0x80:
      return u'\u0080';
    case 0xA0:
      return u'\uF8F0';
    case 0xFD:
      return u'\uF8F1';
    case 0xFE:
      return u'\uF8F2';
    case 0xFF:
      return u'\uF8F3';
    default:
      return 0;
  }
}

// The byte of character c, or -1 when c is none of the five.
constexpr int Cp932ExtraSingleByte(char16_t c) {
  switch (c) {
    case u'\u0080':
      return 0x80;
    case u'\uF8F0':
      return 0xA0;
    case u'\uF8F1':
      return 0xFD;
    case u'\uF8F2':
      return 0xFE;
    case u'\uF8F3':
      return 0xFF;
    default:
      return -1;
  }
}

}  // namespace mogurappa
