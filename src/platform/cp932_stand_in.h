// Characters that input methods and other programs type where code page 932 has a character of
// its own that looks and means the same: a Linux input method types 〜 where Windows types ～.
// Both conversions write them as that character, so what the user typed survives on every
// platform, and nothing depends on one system's best-fit table.
#pragma once

namespace mogurappa {

// The code page's own character for c, or 0 when c is not such a look-alike.
constexpr char16_t Cp932StandIn(char16_t c) {
  switch (c) {
    case u'\u301C':
      return u'\uFF5E';  // wave dash: fullwidth tilde, 81 60
    case u'\u2016':
      return u'\u2225';  // double vertical line: parallel to, 81 61
    case u'\u2212':
      return u'\uFF0D';  // minus sign: fullwidth hyphen-minus, 81 7C
    case u'\u2014':
      return u'\u2015';  // em dash: horizontal bar, 81 5C
    case u'\u00A2':
      return u'\uFFE0';  // cent sign: fullwidth cent sign, 81 91
    case u'\u00A3':
      return u'\uFFE1';  // pound sign: fullwidth pound sign, 81 92
    case u'\u00AC':
      return u'\uFFE2';  // not sign: fullwidth not sign, 81 CA
    case u'\u00A5':
      return u'\\';  // yen sign: 5C, which Japanese fonts show as ¥
    case u'\u203E':
      return u'~';  // overline: 7E, the overline of JIS X 0201
    default:
      return 0;
  }
}

}  // namespace mogurappa
