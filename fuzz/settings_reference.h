// SPDX-License-Identifier: MIT

// Plain versions of the settings file's rules for the fuzz targets: what a truth line means, and
// what loading a file's lines does to the window, step by step in line order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mogurappa::fuzz {

// The window's working state, as the settings commands see it.
struct ReferenceWindow {
  std::u16string start_number;
  std::u16string csv_path;
  bool comma = false;
  bool tab = false;
  std::u16string event_template;
  bool operator==(const ReferenceWindow&) const = default;
};

inline char16_t LowerAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

inline bool IsWord(std::u16string_view line, std::u16string_view lower_word) {
  if (line.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (LowerAscii(line[i]) != lower_word[i]) return false;
  }
  return true;
}

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A decimal number with spaces or tabs around it: [sign] digits [. [digits]] or [sign] . digits,
// then an optional exponent E [sign] digits. Its value is zero exactly when every digit before the
// exponent is 0, however large or small the exponent.
inline std::optional<bool> ReferenceNumberIsNonZero(std::u16string_view s) {
  std::size_t i = 0, end = s.size();
  while (i < end && (s[i] == u' ' || s[i] == u'\t')) ++i;
  while (end > i && (s[end - 1] == u' ' || s[end - 1] == u'\t')) --end;
  if (i < end && (s[i] == u'+' || s[i] == u'-')) ++i;
  bool any_digit = false, non_zero = false;
  for (; i < end && IsDigit(s[i]); ++i) any_digit = true, non_zero |= s[i] != u'0';
  if (i < end && s[i] == u'.') {
    for (++i; i < end && IsDigit(s[i]); ++i) any_digit = true, non_zero |= s[i] != u'0';
  }
  if (!any_digit) return std::nullopt;
  if (i < end && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < end && (s[i] == u'+' || s[i] == u'-')) ++i;
    if (i == end || !IsDigit(s[i])) return std::nullopt;
    while (i < end && IsDigit(s[i])) ++i;
  }
  if (i != end) return std::nullopt;
  return non_zero;
}

inline std::optional<bool> ReferenceTruth(std::u16string_view line) {
  if (IsWord(line, u"true")) return true;
  if (IsWord(line, u"false")) return false;
  return ReferenceNumberIsNonZero(line);
}

// The option buttons' group rule: selecting one clears the other; clearing one leaves the other.
inline void SelectComma(ReferenceWindow& w, bool on) {
  w.comma = on;
  if (on) w.tab = false;
}
inline void SelectTab(ReferenceWindow& w, bool on) {
  w.tab = on;
  if (on) w.comma = false;
}

// Loading the lines into the window: the window as it ends, or the number of the first option
// line that is no truth value (and the window is left as it was).
struct ReferenceLoad {
  ReferenceWindow window;
  int bad_line = 0;
};

inline ReferenceLoad ReferenceLoadLines(const std::vector<std::u16string>& lines,
                                        ReferenceWindow window) {
  for (std::size_t i = 2; i < 4 && i < lines.size(); ++i) {
    if (!ReferenceTruth(lines[i])) return {window, static_cast<int>(i) + 1};
  }
  if (lines.size() > 0) window.start_number = lines[0].substr(0, 4);  // the box keeps 4
  if (lines.size() > 1) window.csv_path = lines[1];
  if (lines.size() > 2) SelectComma(window, *ReferenceTruth(lines[2]));
  if (lines.size() > 3) SelectTab(window, *ReferenceTruth(lines[3]));
  window.event_template.clear();
  for (std::size_t i = 4; i < lines.size(); ++i) {
    if (i > 4) window.event_template += u"\r\n";
    window.event_template += lines[i];
  }
  return {window, 0};
}

}  // namespace mogurappa::fuzz
