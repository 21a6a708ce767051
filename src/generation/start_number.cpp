// SPDX-License-Identifier: MIT
#include "start_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace mogurappa {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::int32_t> InRange(double value) {
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// &H and &O: digits of the given base, as many as there are.
std::optional<std::int32_t> RadixValue(const std::string& text, std::size_t pos, int base) {
  double value = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = HexValue(text[pos]);
    if (digit < 0 || digit >= base) break;
    value = value * base + digit;
    if (value > 2147483647.0) return std::nullopt;
  }
  return InRange(value);
}

// The power of ten of the first significant digit of digits [. digits] [E [sign] digits] in
// text[begin, end), the mantissa ending at mantissa_end; far-out exponents are clamped.
std::int64_t DecimalMagnitude(const std::string& text, std::size_t begin, std::size_t mantissa_end,
                              std::size_t end) {
  std::int64_t integer_digits = 0;
  std::int64_t first_significant = -1;
  std::int64_t digit_index = 0;
  bool after_point = false;
  for (std::size_t i = begin; i < mantissa_end; ++i) {
    if (text[i] == '.') {
      after_point = true;
      continue;
    }
    if (first_significant < 0 && text[i] != '0') first_significant = digit_index;
    ++digit_index;
    if (!after_point) ++integer_digits;
  }
  if (first_significant < 0) return -1;  // all zeros
  std::int64_t exponent = 0;
  if (mantissa_end < end) {
    std::size_t i = mantissa_end + 1;
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-') ++i;
    for (; i < end; ++i)
      exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 1 << 30);
    if (negative) exponent = -exponent;
  }
  return integer_digits - 1 - first_significant + exponent;
}

}  // namespace

std::optional<std::int32_t> StartNumberValue(std::u16string_view input) {
  // Only ASCII can take part in a number; anything else ends it, so it becomes a stop mark. A
  // Japanese input method in its usual mode types the full-width forms ("１００", and U+3000 for
  // a space), which stand for the same characters here.
  std::string text;
  for (char16_t c : input) {
    if (c >= u'\uFF01' && c <= u'\uFF5E') c = static_cast<char16_t>(c - 0xFEE0);
    if (c == u'\u3000') c = u' ';
    if (c == u' ' || c == u'\t' || c == u'\n') continue;
    text.push_back(c < 0x80 ? static_cast<char>(c) : '\x01');
  }

  if (text.size() >= 2 && text[0] == '&') {
    if (text[1] == 'H' || text[1] == 'h') return RadixValue(text, 2, 16);
    if (text[1] == 'O' || text[1] == 'o') return RadixValue(text, 2, 8);
    return 0;
  }

  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const std::size_t mantissa_start = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
  }
  const std::size_t mantissa_digits =
      pos - mantissa_start - (text.find('.', mantissa_start) < pos ? 1 : 0);
  if (mantissa_digits == 0) return 0;
  std::size_t end = pos;
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    std::size_t exp = pos + 1;
    if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
    if (exp < text.size() && IsDigit(text[exp])) {
      while (exp < text.size() && IsDigit(text[exp])) ++exp;
      end = exp;
    }
  }

  // from_chars is locale-independent and takes no leading "+".
  std::size_t first = text[0] == '+' ? 1 : 0;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + first, text.data() + end, value);
  if (ec == std::errc::result_out_of_range) {
    // Beyond what a double holds: either too small to be anything but 0, or far outside the
    // range. The exponent's sign alone does not tell: 400 nines and E-5 are far above it.
    if (DecimalMagnitude(text, mantissa_start, pos, end) < 0) return 0;
    return std::nullopt;
  }
  if (ec != std::errc() || ptr != text.data() + end) return 0;
  return InRange(std::nearbyint(value));
}

}  // namespace mogurappa
