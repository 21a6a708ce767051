// SPDX-License-Identifier: MIT

// UTF-8 and UTF-16 for the few places where text meets the operating system's own strings
// (file names, error descriptions).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mogurappa {

// The halves of a UTF-16 surrogate pair: a character beyond U+FFFF is one high then one low.
constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Malformed input becomes U+FFFD; these never fail.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// A file name typed or chosen by the user, as the operating system wants it.
std::filesystem::path PathFromUtf16(std::u16string_view name);

// A file name as the user should read it in a message.
std::u16string DisplayPath(const std::filesystem::path& path);
// The same in the brackets messages put a name in: 「name」.
std::u16string QuotedPath(const std::filesystem::path& path);

}  // namespace mogurappa
