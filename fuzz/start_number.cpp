// SPDX-License-Identifier: MIT

// Arbitrary start-number text: StartNumberValue must agree with a slow reading of the rules that
// hands the accepted leading number to the C library's own strtod.
#include "generation/start_number.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "check.h"
#include "fuzz_text.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int DigitValue(char16_t c) {
  if (IsDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 99;
}

std::optional<std::int32_t> ReferenceValue(std::u16string_view input) {
  // Full-width ASCII as ASCII, the ideographic space as a space.
  std::u16string text;
  for (char16_t c : input) {
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFF01 + u'!');
    if (c == 0x3000) c = u' ';
    if (c != u' ' && c != u'\t' && c != u'\n') text.push_back(c);
  }
  const auto at = [&](std::size_t i) -> char16_t { return i < text.size() ? text[i] : 0; };

  if (at(0) == u'&' && (at(1) == u'H' || at(1) == u'h' || at(1) == u'O' || at(1) == u'o')) {
    const int base = at(1) == u'H' || at(1) == u'h' ? 16 : 8;
    std::int64_t value = 0;
    for (std::size_t i = 2; DigitValue(at(i)) < base; ++i) {
      value = value * base + DigitValue(at(i));
      if (value > INT32_MAX) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
  }

  std::string number;
  std::size_t i = 0;
  if (at(i) == u'+' || at(i) == u'-') number.push_back(static_cast<char>(at(i++)));
  int digits = 0;
  for (; IsDigit(at(i)); ++i, ++digits) number.push_back(static_cast<char>(at(i)));
  if (at(i) == u'.') {
    number.push_back('.');
    for (++i; IsDigit(at(i)); ++i, ++digits) number.push_back(static_cast<char>(at(i)));
  }
  if (digits == 0) return 0;
  if (at(i) == u'E' || at(i) == u'e') {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (at(j) == u'+' || at(j) == u'-') exponent.push_back(static_cast<char>(at(j++)));
    if (IsDigit(at(j))) {
      for (; IsDigit(at(j)); ++j) exponent.push_back(static_cast<char>(at(j)));
      number += exponent;
    }
  }
  // The value is a double first (a number too large for one is infinite, one too small is 0),
  // then rounded to the nearest integer, halves to even.
  const double value = std::nearbyint(std::strtod(number.c_str(), nullptr));
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::u16string text = mogurappa::fuzz::ConsumeText(provider, size);
  FUZZ_CHECK(mogurappa::StartNumberValue(text) == ReferenceValue(text));
  return 0;
}
