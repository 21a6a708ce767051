// SPDX-License-Identifier: MIT

// Characters that input methods and other programs type where code page 932 has a character of
// its own that looks and means the same: a Linux input method types 〜 where Windows types ～.
// Both conversions write them as that character, so what the user typed survives on every
// platform, and nothing depends on one system's best-fit table.
#pragma once

namespace mogurappa {

// Each look-alike and the code page's own character that stands for it.
struct Cp932LookAlike {
  char16_t look_alike;
  char16_t stand_in;
};

inline constexpr Cp932LookAlike kCp932LookAlikes[] = {
    {u'\u301C', u'\uFF5E'},  // wave dash: fullwidth tilde, 81 60
    {u'\u2016', u'\u2225'},  // double vertical line: parallel to, 81 61
    {u'\u2212', u'\uFF0D'},  // minus sign: fullwidth hyphen-minus, 81 7C
    {u'\u2014', u'\u2015'},  // em dash: horizontal bar, 81 5C
    {u'\u00A2', u'\uFFE0'},  // cent sign: fullwidth cent sign, 81 91
    {u'\u00A3', u'\uFFE1'},  // pound sign: fullwidth pound sign, 81 92
    {u'\u00AC', u'\uFFE2'},  // not sign: fullwidth not sign, 81 CA
    {u'\u00A5', u'\\'},      // yen sign: 5C, which Japanese fonts show as ¥
    {u'\u203E', u'~'},       // overline: 7E, the overline of JIS X 0201
};

// The code page's own character for c, or 0 when c is not such a look-alike.
constexpr char16_t Cp932StandIn(char16_t c) {
  if (c < u'\u00A2') return 0;  // none below: ASCII passes at one comparison
  for (const Cp932LookAlike& pair : kCp932LookAlikes) {
    if (pair.look_alike == c) return pair.stand_in;
  }
  return 0;
}

}  // namespace mogurappa
