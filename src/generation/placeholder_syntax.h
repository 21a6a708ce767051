// SPDX-License-Identifier: MIT

// How a placeholder is written: the marker, the number 1 to kMaxPlaceholder in decimal digits
// without a leading zero, the marker again (#1# ... #99#). Everything that builds or looks for
// placeholders, the fast paths over bytes included, takes the spelling from here; what a fast
// path assumes beyond it is checked against it where that path stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mogurappa {

inline constexpr char16_t kPlaceholderMarker = u'#';
inline constexpr int kMaxPlaceholder = 99;

// How many decimal digits n has.
constexpr int DecimalDigits(int n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// The digits of the highest placeholder: no placeholder has more.
inline constexpr std::size_t kMaxPlaceholderDigits = DecimalDigits(kMaxPlaceholder);

static_assert(kMaxPlaceholder >= 1, "#1# is always a placeholder");
// A number read digit by digit never goes past the range of int before it is turned down.
static_assert(kMaxPlaceholderDigits <= 8);

template <class Char>
constexpr bool IsPlaceholderMarker(Char c) {
  return c == static_cast<Char>(kPlaceholderMarker);
}

template <class Char>
constexpr bool IsPlaceholderDigit(Char c) {
  return c >= static_cast<Char>('0') && c <= static_cast<Char>('9');
}

// Every character that a placeholder can hold is below `limit`.
constexpr bool PlaceholderCharactersBelow(char16_t limit) {
  return kPlaceholderMarker < limit && u'9' < limit;
}

// ASCII: a byte of its own in code page 932 and in UTF-8 alike, so placeholders can be built and
// found in the encoded bytes.
static_assert(PlaceholderCharactersBelow(0x80));

// A character that some placeholder holds. Every other character is a barrier: no placeholder
// reaches across it.
template <class Char>
constexpr bool InPlaceholder(Char c) {
  return IsPlaceholderMarker(c) || IsPlaceholderDigit(c);
}

// The text of placeholder k, as characters or as the bytes that encode them.
template <class Char>
std::basic_string<Char> PlaceholderText(int k) {
  std::basic_string<Char> text(1, static_cast<Char>(kPlaceholderMarker));
  for (char c : std::to_string(k)) text.push_back(static_cast<Char>(c));
  text.push_back(static_cast<Char>(kPlaceholderMarker));
  return text;
}

// The number of the placeholder that starts at text[at], or 0 where none starts there.
template <class Char>
constexpr int PlaceholderAt(std::basic_string_view<Char> text, std::size_t at) {
  if (at >= text.size() || !IsPlaceholderMarker(text[at])) return 0;
  int number = 0;
  std::size_t end = at + 1;
  for (; end < text.size() && end - at <= kMaxPlaceholderDigits && IsPlaceholderDigit(text[end]);
       ++end) {
    number = number * 10 + (text[end] - static_cast<Char>('0'));
  }
  if (end == at + 1 || end >= text.size() || !IsPlaceholderMarker(text[end]) ||
      text[at + 1] == static_cast<Char>('0') || number > kMaxPlaceholder) {
    return 0;
  }
  return number;
}

}  // namespace mogurappa
