#include "placeholders.h"

namespace mogurappa {

std::u16string Placeholder(int k) {
  std::u16string text = u"#";
  for (char c : std::to_string(k)) text.push_back(static_cast<char16_t>(c));
  text.push_back(u'#');
  return text;
}

int CountPlaceholders(std::u16string_view event_template) {
  int count = 0;
  for (int k = 1; k <= kMaxPlaceholder; ++k) {
    if (event_template.find(Placeholder(k)) == std::u16string_view::npos) break;
    count = k;
  }
  return count;
}

namespace {

bool IsMark(char16_t c) { return c == u'#' || c == u'＃'; }
bool IsFullWidthDigit(char16_t c) { return c >= u'０' && c <= u'９'; }
int DigitOf(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (IsFullWidthDigit(c)) return c - u'０';
  return -1;
}

}  // namespace

bool HoldsFullWidthPlaceholder(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsMark(text[i])) continue;
    // One or two digits without a leading zero, as the numbers 1 to 99 are written.
    std::size_t j = i + 1;
    while (j < text.size() && j - i <= 2 && DigitOf(text[j]) >= 0) ++j;
    if (j == i + 1 || j >= text.size() || !IsMark(text[j]) || DigitOf(text[i + 1]) == 0) continue;
    bool full_width = text[i] != u'#' || text[j] != u'#';
    for (std::size_t k = i + 1; k < j; ++k) full_width = full_width || IsFullWidthDigit(text[k]);
    if (full_width) return true;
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

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to) {
  std::u16string result;
  std::size_t start = 0;
  for (std::size_t hit = text.find(from); hit != std::u16string_view::npos;
       hit = text.find(from, start)) {
    result.append(text.substr(start, hit - start));
    result.append(to);
    start = hit + from.size();
  }
  result.append(text.substr(start));
  return result;
}

std::u16string ExpandEvent(std::u16string_view event_template, int event_number,
                           const std::vector<std::u16string>& fields, int count) {
  std::u16string text = EventHeading(event_number);
  text += u"\r\n";
  text += event_template;
  for (int k = 1; k <= count; ++k) {
    text = ReplaceAll(text, Placeholder(k), fields[static_cast<std::size_t>(k - 1)]);
  }
  text += u"\r\n}\r\n\r\n";
  return text;
}

}  // namespace mogurappa
