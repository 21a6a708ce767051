// SPDX-License-Identifier: MIT

// The value of the start-number text, read the way a BASIC Val reads a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mogurappa {

// Full-width forms of ASCII count as ASCII and the ideographic space as a space. Spaces, tabs and
// line feeds are dropped wherever they stand; then the longest leading number
// is read: [sign] digits [. digits] [E|e [sign] digits], or &H hex digits, or &O octal digits.
// Text without one is 0. The value is rounded to the nearest integer, halves to even.
// nullopt: the value lies outside the 32-bit signed range.
std::optional<std::int32_t> StartNumberValue(std::u16string_view text);

}  // namespace mogurappa
