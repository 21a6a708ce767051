#include "start_number.h"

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

}  // namespace

std::optional<std::int32_t> StartNumberValue(std::u16string_view input) {
  // Only ASCII can take part in a number; anything else ends it, so it becomes a stop mark.
  std::string text;
  for (char16_t c : input) {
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
    // Beyond what a double holds: a negative exponent means a value too small to be anything but
    // 0, otherwise it is far outside the range.
    if (text.find('-', pos) < end) return 0;
    return std::nullopt;
  }
  if (ec != std::errc() || ptr != text.data() + end) return 0;
  return InRange(std::nearbyint(value));
}

}  // namespace mogurappa
