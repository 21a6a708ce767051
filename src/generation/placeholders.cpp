// SPDX-License-Identifier: MIT
#include "placeholders.h"

#include <array>
#include <utility>

namespace mogurappa {

int CountPlaceholders(std::u16string_view event_template) {
  // Every placeholder in one pass, not a search through the whole template for each number.
  std::array<bool, kMaxPlaceholder + 1> found{};  // [0]: no placeholder starts there
  for (std::size_t at = event_template.find(kPlaceholderMarker); at != std::u16string_view::npos;
       at = event_template.find(kPlaceholderMarker, at + 1)) {
    found[static_cast<std::size_t>(PlaceholderAt(event_template, at))] = true;
  }
  int count = 0;
  while (count < kMaxPlaceholder && found[static_cast<std::size_t>(count) + 1]) ++count;
  return count;
}

namespace {

// ＃ and ０-９, as a Japanese input method types them, as the ASCII characters they are the
// full-width forms of (U+FF01-U+FF5E are U+0021-U+007E moved up by 0xFEE0); anything else as it
// is.
char16_t AsHalfWidth(char16_t c) {
  if (c < u'\uFF01' || c > u'\uFF5E') return c;
  const auto ascii = static_cast<char16_t>(c - 0xFEE0);
  return InPlaceholder(ascii) ? ascii : c;
}

}  // namespace

bool HoldsFullWidthPlaceholder(std::u16string_view text) {
  std::u16string half(text);
  for (char16_t& c : half) c = AsHalfWidth(c);
  for (std::size_t i = 0; i < half.size(); ++i) {
    const int k = PlaceholderAt<char16_t>(half, i);
    if (k == 0) continue;
    // A placeholder only once its full-width forms are read as ASCII: typed with them.
    const std::size_t size = 2 + static_cast<std::size_t>(DecimalDigits(k));
    if (text.substr(i, size) != std::u16string_view(half).substr(i, size)) return true;
  }
  return false;
}

std::u16string EventHeading(int event_number) {
  std::string digits = std::to_string(event_number);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  std::u16string heading = u"CE_";
  for (char c : digits) heading.push_back(static_cast<char16_t>(c));
  heading += u" { ";
  return heading;
}

void SplitFields(std::u16string_view line, std::u16string_view delimiter,
                 std::vector<std::u16string>& fields) {
  fields.clear();
  if (delimiter.empty()) {
    fields.emplace_back(line);
    return;
  }
  std::size_t start = 0;
  for (std::size_t hit = line.find(delimiter); hit != std::u16string_view::npos;
       hit = line.find(delimiter, start)) {
    fields.emplace_back(line.substr(start, hit - start));
    start = hit + delimiter.size();
  }
  fields.emplace_back(line.substr(start));
}

std::u16string ExpandEvent(std::u16string_view event_template, int event_number,
                           const std::vector<std::u16string>& fields, int count) {
  std::u16string text = EventHeading(event_number);
  text += u"\r\n";
  text += event_template;
  std::u16string pass;
  for (int k = 1; k <= count; ++k) {
    ReplaceAll<char16_t>(text, Placeholder(k), fields[static_cast<std::size_t>(k - 1)], pass);
    std::swap(text, pass);
  }
  text += u"\r\n}\r\n\r\n";
  return text;
}

}  // namespace mogurappa
