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
#include "platform/cp932.h"
#include "platform/unicode.h"

namespace mogurappa::fuzz {

// A line ends at CR LF or at a lone CR; a last line without an ending is still a line.
template <class Char>
std::vector<std::basic_string<Char>> ReferenceLines(std::basic_string_view<Char> text) {
  std::vector<std::basic_string<Char>> lines;
  std::size_t start = 0;
  for (std::size_t cr; (cr = text.find(Char('\r'), start)) != text.npos;) {
    lines.emplace_back(text.substr(start, cr - start));
    start = cr + 1;
    if (start < text.size() && text[start] == Char('\n')) ++start;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// A file without any CR has its lines end at LF instead.
inline std::vector<std::string> ReferenceLinesOfFile(std::string_view bytes) {
  if (bytes.find('\r') != bytes.npos) return ReferenceLines(bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t lf; (lf = bytes.find('\n', start)) != bytes.npos; start = lf + 1) {
    lines.emplace_back(bytes.substr(start, lf - start));
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

// Valid UTF-8 is exactly what comes back unchanged from decoding and encoding again (a byte that
// is no part of a character becomes U+FFFD, whose three bytes differ from it); a byte of E0 or
// above in it starts a character of three or four bytes. The mark makes any file UTF-8.
inline bool ReferenceIsUtf8(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return true;
  if (Utf16ToUtf8(Utf8ToUtf16(bytes)) != bytes) return false;
  for (const char b : bytes) {
    if (static_cast<unsigned char>(b) >= 0xE0) return true;
  }
  return false;
}

// The lines of a file as text, in its encoding, the mark dropped.
inline std::vector<std::u16string> ReferenceTextLines(std::string_view bytes) {
  const bool utf8 = ReferenceIsUtf8(bytes);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<std::u16string> lines;
  for (const std::string& line : ReferenceLinesOfFile(bytes)) {
    lines.push_back(utf8 ? Utf8ToUtf16(line) : DecodeCp932(line));
  }
  return lines;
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
