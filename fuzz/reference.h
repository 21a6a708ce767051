// SPDX-License-Identifier: MIT

// Plain, obviously correct versions of the program's rules, written from the rules and not from
// the code, for the fuzz targets to compare the real code against.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generation/placeholder_syntax.h"
#include "platform/unicode.h"
#include "text/cp932.h"

namespace mogurappa::fuzz {

// A line ends at CR LF, at a lone CR and at a lone LF; a last line without an ending is still a
// line.
template <class Char>
std::vector<std::basic_string<Char>> ReferenceLines(std::basic_string_view<Char> text) {
  std::vector<std::basic_string<Char>> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != Char('\r') && text[i] != Char('\n')) continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n')) ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// UTF-8 by the table of well-formed byte sequences in the Unicode standard: where the bytes at a
// place start none, the longest start of one that is there (at least one byte) is one U+FFFD.
inline std::u16string ReferenceUtf8ToUtf16(std::string_view bytes) {
  struct Range {
    unsigned char low, high;
  };
  static const std::vector<std::vector<Range>> kWellFormed = {
      {{0x00, 0x7F}},
      {{0xC2, 0xDF}, {0x80, 0xBF}},
      {{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}},
      {{0xE1, 0xEC}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xED, 0xED}, {0x80, 0x9F}, {0x80, 0xBF}},
      {{0xEE, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}},
  };
  std::u16string text;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t longest = 1;
    bool whole = false;
    std::size_t size = 0;
    for (const std::vector<Range>& sequence : kWellFormed) {
      std::size_t matched = 0;
      while (matched < sequence.size() && i + matched < bytes.size() &&
             static_cast<unsigned char>(bytes[i + matched]) >= sequence[matched].low &&
             static_cast<unsigned char>(bytes[i + matched]) <= sequence[matched].high) {
        ++matched;
      }
      if (matched == sequence.size()) {
        whole = true;
        size = matched;
        break;
      }
      if (matched > longest) longest = matched;
    }
    if (!whole) {
      text.push_back(u'\uFFFD');
      i += longest;
      continue;
    }
    // The payload bits: 7 of a single byte, else the lead's after its length, 6 of each other.
    char32_t c = static_cast<unsigned char>(bytes[i]) & (size == 1 ? 0x7F : 0x7F >> size);
    for (std::size_t k = 1; k < size; ++k)
      c = c << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    if (c >= 0x10000) {
      text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(c));
    }
    i += size;
  }
  return text;
}

// UTF-16 in the byte order given: a surrogate without its other half, and an odd byte at the end,
// are U+FFFD.
inline std::u16string ReferenceUtf16ToText(std::string_view bytes, bool big_endian) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first));
  }
  std::u16string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
    const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      text += units.substr(i, 2);
      ++i;
    } else {
      text.push_back(high || low ? u'\uFFFD' : units[i]);
    }
  }
  if (bytes.size() % 2 != 0) text.push_back(u'\uFFFD');
  return text;
}

enum class ReferenceEncoding { kCp932, kUtf8, kUtf16Le, kUtf16Be };

// A mark decides; without one, valid UTF-8 that holds any byte of 0x80 or above is UTF-8. Valid
// UTF-8 is exactly what comes back unchanged from decoding and encoding again (a byte that is no
// part of a character becomes U+FFFD, whose three bytes differ from it).
inline ReferenceEncoding ReferenceEncodingOf(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return ReferenceEncoding::kUtf8;
  if (bytes.starts_with("\xFF\xFE")) return ReferenceEncoding::kUtf16Le;
  if (bytes.starts_with("\xFE\xFF")) return ReferenceEncoding::kUtf16Be;
  if (Utf16ToUtf8(ReferenceUtf8ToUtf16(bytes)) != bytes) return ReferenceEncoding::kCp932;
  for (const char b : bytes) {
    if (static_cast<unsigned char>(b) >= 0x80) return ReferenceEncoding::kUtf8;
  }
  return ReferenceEncoding::kCp932;
}

inline bool ReferenceIsUtf8(std::string_view bytes) {
  return ReferenceEncodingOf(bytes) == ReferenceEncoding::kUtf8;
}

// The whole text of a file, in its encoding, the mark dropped.
inline std::u16string ReferenceText(std::string_view bytes) {
  switch (ReferenceEncodingOf(bytes)) {
    case ReferenceEncoding::kCp932:
      return DecodeCp932(bytes);
    case ReferenceEncoding::kUtf8:
      if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
      return ReferenceUtf8ToUtf16(bytes);
    case ReferenceEncoding::kUtf16Le:
      return ReferenceUtf16ToText(bytes.substr(2), false);
    case ReferenceEncoding::kUtf16Be:
      return ReferenceUtf16ToText(bytes.substr(2), true);
  }
  return {};
}

// The lines of a file as text: no character of any encoding holds a CR or LF, so the text is
// cut after decoding.
inline std::vector<std::u16string> ReferenceTextLines(std::string_view bytes) {
  return ReferenceLines(std::u16string_view(ReferenceText(bytes)));
}

// The marker and the limit are the program's own (placeholder_syntax.h); the rules that read
// them are written here again, plainly.
inline std::u16string ReferencePlaceholder(int k) {
  std::u16string text(1, kPlaceholderMarker);
  for (char c : std::to_string(k)) text.push_back(static_cast<char16_t>(c));
  return text + kPlaceholderMarker;
}

inline bool StartsAt(std::u16string_view text, std::size_t at, std::u16string_view what) {
  if (at + what.size() > text.size()) return false;
  for (std::size_t i = 0; i < what.size(); ++i) {
    if (text[at + i] != what[i]) return false;
  }
  return true;
}

inline bool Contains(std::u16string_view text, std::u16string_view what) {
  for (std::size_t at = 0; at + what.size() <= text.size(); ++at) {
    if (StartsAt(text, at, what)) return true;
  }
  return false;
}

inline int ReferenceCount(std::u16string_view event_template) {
  int count = 0;
  while (count < kMaxPlaceholder && Contains(event_template, ReferencePlaceholder(count + 1))) {
    ++count;
  }
  return count;
}

// Some placeholder #k# written with its marks or digits in any mix of widths but all half-width:
// every such spelling of every k, looked for in turn.
inline bool ReferenceHoldsFullWidthPlaceholder(std::u16string_view text) {
  for (int k = 1; k <= kMaxPlaceholder; ++k) {
    const std::u16string half = ReferencePlaceholder(k);
    for (unsigned widths = 1; widths < (1u << half.size()); ++widths) {
      std::u16string spelling = half;
      for (std::size_t i = 0; i < spelling.size(); ++i) {
        // The full-width form of an ASCII character is 0xFEE0 above it.
        if (widths >> i & 1) spelling[i] = static_cast<char16_t>(spelling[i] + 0xFEE0);
      }
      if (Contains(text, spelling)) return true;
    }
  }
  return false;
}

// One pass: left to right, no overlap, the inserted text is not looked at again.
inline std::u16string ReferencePass(std::u16string_view text, std::u16string_view from,
                                    std::u16string_view to) {
  std::u16string out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (StartsAt(text, at, from)) {
      out += to;
      at += from.size();
    } else {
      out += text[at];
      ++at;
    }
  }
  return out;
}

// The event text, or nullopt when some pass would make it longer than limit code units (fields
// that bring in later placeholders can double the text with every pass).
inline std::optional<std::u16string> ReferenceExpand(std::u16string_view event_template,
                                                     int event_number,
                                                     const std::vector<std::u16string>& fields,
                                                     int count, std::size_t limit) {
  char number[16];
  std::snprintf(number, sizeof number, "%04d", event_number);
  std::u16string text = u"CE_";
  for (const char* p = number; *p != '\0'; ++p) text.push_back(static_cast<char16_t>(*p));
  text += u" { \r\n";
  text += event_template;
  for (int k = 1; k <= count; ++k) {
    text = ReferencePass(text, ReferencePlaceholder(k), fields[static_cast<std::size_t>(k - 1)]);
    if (text.size() > limit) return std::nullopt;
  }
  return text + u"\r\n}\r\n\r\n";
}

// Cut at every occurrence of the delimiter, left to right; an empty delimiter leaves one field.
inline std::vector<std::u16string> ReferenceFields(std::u16string_view line,
                                                   std::u16string_view delimiter) {
  if (delimiter.empty()) return {std::u16string(line)};
  std::vector<std::u16string> fields(1);
  std::size_t at = 0;
  while (at < line.size()) {
    if (StartsAt(line, at, delimiter)) {
      fields.emplace_back();
      at += delimiter.size();
    } else {
      fields.back().push_back(line[at]);
      ++at;
    }
  }
  return fields;
}

}  // namespace mogurappa::fuzz
