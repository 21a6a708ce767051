// SPDX-License-Identifier: MIT
#include "settings/settings_file.h"

#include <charconv>

namespace mogurappa {
namespace {

std::u16string TruthWord(bool value) { return value ? u"True" : u"False"; }

// Only A to Z are folded, so full-width letters never match. The length check comes first because
// the loop indexes both texts by the same position.
bool EqualsIgnoringAsciiCase(std::u16string_view text, std::u16string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t a = text[i], b = word[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

// A decimal number, spaces around it allowed: [sign] digits [. digits] [E [sign] digits].
std::optional<double> NumberValue(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  std::string ascii;
  for (char16_t c : text) {
    // Only what a decimal number is made of: from_chars would also take "inf" and "nan".
    if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' ||
          c == u'-')) {
      return std::nullopt;
    }
    // The test above lets only ASCII through, so this narrowing loses nothing. It also refuses a
    // space between digits, as in "1 2".
    ascii.push_back(static_cast<char>(c));
  }
  std::string_view number = ascii;
  if (!number.empty() && number.front() == '+') {
    number.remove_prefix(1);  // from_chars takes a "-" but no "+"
    // Without this, "+-5" would lose its plus sign and pass as -5.
    if (!number.empty() && number.front() == '-') return std::nullopt;
  }
  // A blank line or a lone "+" ends here, so it is not taken as zero.
  if (number.empty()) return std::nullopt;
  double value = 0;
  const char* end = number.data() + number.size();
  const auto [ptr, ec] = std::from_chars(number.data(), end, value, std::chars_format::general);
  // Parsing stops at the first character that does not fit: "1.5.2" stops after "1.5" and is
  // refused as a whole.
  if (ptr != end) return std::nullopt;
  // This covers both extremes: "1e999" and "1e-999" each give 1.0, which TruthValue turns into
  // true.
  if (ec == std::errc::result_out_of_range) return 1.0;  // beyond a double, but not zero
  if (ec != std::errc()) return std::nullopt;
  return value;
}

std::u16string Digits(std::size_t n) {
  std::u16string text;
  for (char c : std::to_string(n)) text.push_back(static_cast<char16_t>(c));
  return text;
}

}  // namespace

// The words are compared untrimmed, while NumberValue trims: " 1 " is true, but " True" is
// refused. "-1" is true and "0.0" false.
std::optional<bool> TruthValue(std::u16string_view line) {
  if (EqualsIgnoringAsciiCase(line, u"true")) return true;
  if (EqualsIgnoringAsciiCase(line, u"false")) return false;
  if (const std::optional<double> number = NumberValue(line)) return *number != 0.0;
  return std::nullopt;
}

// The order must match the case numbers in ParseSettingsLines. The template is a single element
// even when it holds line breaks; reading splits it into several lines.
std::vector<std::u16string> SettingsLines(const SettingsState& state) {
  return {state.start_number_text, state.csv_path, TruthWord(state.comma_selected),
          TruthWord(state.tab_selected), state.event_template};
}

std::variant<LoadedSettings, SettingsError> ParseSettingsLines(
    const std::vector<std::u16string>& lines) {
  LoadedSettings loaded;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u16string& line = lines[i];
    switch (i) {
      case 0:
        loaded.start_number_text = line;
        break;
      case 1:
        loaded.csv_path = line;
        break;
      case 2:
      case 3: {
        const std::optional<bool> value = TruthValue(line);
        if (!value) {
          return SettingsError{Digits(i + 1) + u"行目がTrue、Falseまたは数値ではありません。"};
        }
        (i == 2 ? loaded.comma_selected : loaded.tab_selected) = *value;
        break;
      }
      // Breaks go between lines only: "a", "" and "b" from index 4 on become "a\r\n\r\nb".
      default:
        // The template's lines, without the one line break that saving adds after it.
        if (i > 4) loaded.event_template += u"\r\n";
        loaded.event_template += line;
    }
  }
  return loaded;
}

}  // namespace mogurappa
