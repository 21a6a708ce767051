// SPDX-License-Identifier: MIT
#include "spreadsheet/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace mogurappa::sheet {
namespace {

using Kind = NumberFormat::Kind;
using Pattern = NumberFormat::Pattern;

NumberFormat Fixed(int decimals, bool grouping, bool percent) {
  NumberFormat f;
  f.kind = Kind::kFixed;
  f.decimals = decimals;
  f.grouping = grouping;
  f.percent = percent;
  return f;
}

NumberFormat Date(Pattern pattern) {
  NumberFormat f;
  f.kind = Kind::kDate;
  f.pattern = pattern;
  return f;
}

NumberFormat Unlisted() {
  NumberFormat f;
  f.kind = Kind::kUnlisted;
  return f;
}

// The code with its literals unquoted, ASCII letters in lower case, a leading locale or colour
// in brackets dropped, and a trailing text section ";@" dropped: what the two programs write for
// the same format then reads the same.
std::string Normalized(std::string_view code) {
  std::string out;
  if (code.size() >= 2 && code.substr(code.size() - 2) == ";@") code.remove_suffix(2);
  while (!code.empty() && code.front() == '[' && code.size() > 1 && code[1] == '$') {
    const std::size_t end = code.find(']');
    if (end == std::string_view::npos) break;
    code.remove_prefix(end + 1);
  }
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const std::size_t end = code.find('"', i + 1);
      if (end == std::string_view::npos) return "\x01";  // never a format of the list
      out.append(code.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == '\\' && i + 1 < code.size()) {
      // The escaped character, whole where it is the lead byte of a longer UTF-8 one.
      std::size_t length = 1;
      const auto lead = static_cast<unsigned char>(code[i + 1]);
      if (lead >= 0xF0) {
        length = 4;
      } else if (lead >= 0xE0) {
        length = 3;
      } else if (lead >= 0xC0) {
        length = 2;
      }
      out.append(code.substr(i + 1, length));
      i += length;
    } else if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// 15 significant digits of the value, as the spreadsheet keeps them, and the power of ten of the
// first: 1234.5 is "123450000000000" and 3.
struct Digits {
  std::string digits;
  int exponent;
};

Digits SignificantDigits(double magnitude) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
  Digits d;
  d.digits.push_back(buffer[0]);
  d.digits.append(buffer + 2, 14);
  d.exponent = std::atoi(buffer + 17);
  return d;
}

// The magnitude's decimal text with `decimals` digits after the point, rounded half away from
// zero from its 15 significant digits (so 1.005 with two decimals is 1.01, as shown).
std::string FixedText(double magnitude, int decimals, int shift) {
  if (magnitude == 0) {
    return decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
  }
  Digits d = SignificantDigits(magnitude);
  d.exponent += shift;
  // The digits kept: those before the point and `decimals` after it.
  const int kept = d.exponent + 1 + decimals;
  std::string digits;
  int exponent = d.exponent;
  if (kept < 0) {
    digits.assign(1, '0');
    exponent = 0;
  } else if (kept < static_cast<int>(d.digits.size())) {
    digits = d.digits.substr(0, static_cast<std::size_t>(kept));
    if (d.digits[static_cast<std::size_t>(kept)] >= '5') {
      int i = kept - 1;
      for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) {
        digits[static_cast<std::size_t>(i)] = '0';
      }
      if (i >= 0) {
        ++digits[static_cast<std::size_t>(i)];
      } else {
        // All nines became zeros: one more digit in front. (Appended to a new "1" rather than
        // inserted: GCC 12 warns at -O3 about the insert, -Wrestrict, where nothing overlaps.)
        std::string carried(1, '1');
        carried += digits;
        digits.swap(carried);
        ++exponent;
      }
    }
    if (digits.empty()) {
      digits.assign(1, '0');
      exponent = 0;
    }
  } else {
    digits = d.digits;
  }
  // Integer part and fraction from digits whose first stands at 10^exponent.
  std::string integer;
  std::string fraction;
  for (int position = std::max(exponent, 0); position >= -decimals; --position) {
    const int index = exponent - position;
    const char digit = index >= 0 && index < static_cast<int>(digits.size())
                           ? digits[static_cast<std::size_t>(index)]
                           : '0';
    (position >= 0 ? integer : fraction).push_back(digit);
  }
  return fraction.empty() ? integer : integer + "." + fraction;
}

std::string Grouped(const std::string& text) {
  const std::size_t point = text.find('.');
  const std::size_t integer = point == std::string::npos ? text.size() : point;
  std::string out;
  for (std::size_t i = 0; i < integer; ++i) {
    if (i > 0 && (integer - i) % 3 == 0) out.push_back(',');
    out.push_back(text[i]);
  }
  out.append(text, integer, std::string::npos);
  return out;
}

bool AllZeros(const std::string& text) {
  return text.find_first_not_of("0.,") == std::string::npos;
}

std::string GeneralText(double value) {
  if (value == 0) return "0";
  const double magnitude = std::fabs(value);
  std::string text = value < 0 ? "-" : "";
  Digits d = SignificantDigits(magnitude);
  if (d.exponent >= 15 || magnitude < 1e-9) {
    // Six significant digits, the trailing zeros and point dropped: 1.23457E+15, 1E-10.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.5e", magnitude);
    std::string mantissa(buffer, std::strchr(buffer, 'e'));
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    char power[16];
    std::snprintf(power, sizeof power, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + mantissa + power;
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  const int digits = static_cast<int>(d.digits.size());
  if (d.exponent < 0) {
    text += "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  } else if (d.exponent + 1 >= digits) {
    text += d.digits + std::string(static_cast<std::size_t>(d.exponent + 1 - digits), '0');
  } else {
    text += d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1)) + "." +
            d.digits.substr(static_cast<std::size_t>(d.exponent + 1));
  }
  return text;
}

// Year, month and day of a day count from 1970-01-01 (the proleptic Gregorian calendar).
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

std::optional<std::string> DateText(double value, Pattern pattern, bool date1904) {
  // Excel counts days from 1900-01-00 and holds 1900-02-29, which never was: serial 60.
  // Past 9999-12-31 it shows no date either.
  if (!(value >= 0) || value >= (date1904 ? 2957004.0 : 2958466.0)) return std::nullopt;
  long long days = static_cast<long long>(std::floor(value));
  long long seconds = std::llround((value - static_cast<double>(days)) * 86400.0);
  if (seconds >= 86400) {
    ++days;
    seconds -= 86400;
  }
  long long y = 1900;
  unsigned m = 1;
  unsigned d = 0;
  if (date1904) {
    CivilFromDays(days + (-24107), y, m, d);  // 1904-01-01 is day -24107
  } else if (days == 60) {
    m = 2;
    d = 29;
  } else if (days > 0) {
    // 1899-12-31 is day -25568; after the day that never was, one day less.
    CivilFromDays(days - 25568 - (days > 60 ? 1 : 0), y, m, d);
  }
  const auto hours = static_cast<int>(seconds / 3600);
  const auto minutes = static_cast<int>(seconds / 60 % 60);
  const auto secs = static_cast<int>(seconds % 60);
  const int year = static_cast<int>(y);
  char buffer[64];
  switch (pattern) {
    case Pattern::kYmd:
      std::snprintf(buffer, sizeof buffer, "%d/%u/%u", year, m, d);
      break;
    case Pattern::kYmmdd:
      std::snprintf(buffer, sizeof buffer, "%d/%02u/%02u", year, m, d);
      break;
    case Pattern::kMd:
      std::snprintf(buffer, sizeof buffer, "%u/%u", m, d);
      break;
    case Pattern::kHmm:
      std::snprintf(buffer, sizeof buffer, "%d:%02d", hours, minutes);
      break;
    case Pattern::kHmmss:
      std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", hours, minutes, secs);
      break;
    case Pattern::kYmdHmm:
      std::snprintf(buffer, sizeof buffer, "%d/%u/%u %d:%02d", year, m, d, hours, minutes);
      break;
    case Pattern::kJapaneseYmd:
      std::snprintf(buffer, sizeof buffer, "%d年%u月%u日", year, m, d);
      break;
  }
  return std::string(buffer);
}

// "TRUE";"TRUE";"FALSE": two or three sections, each one quoted text and nothing else.
std::optional<NumberFormat> Words(std::string_view code) {
  NumberFormat f;
  f.kind = Kind::kWords;
  int sections = 0;
  while (!code.empty()) {
    if (sections == 3 || code.size() < 2 || code.front() != '"') return std::nullopt;
    const std::size_t end = code.find('"', 1);
    if (end == std::string_view::npos) return std::nullopt;
    f.words[sections++] = std::string(code.substr(1, end - 1));
    code.remove_prefix(end + 1);
    if (!code.empty()) {
      if (code.front() != ';' || code.size() == 1) return std::nullopt;
      code.remove_prefix(1);
    }
  }
  if (sections < 2) return std::nullopt;
  if (sections == 2) f.words[2] = f.words[0];
  return f;
}

}  // namespace

NumberFormat FormatOfCode(std::string_view code) {
  if (std::optional<NumberFormat> words = Words(code)) return *words;
  const std::string c = Normalized(code);
  if (c == "general" || c == "@" || c.empty()) return NumberFormat{};
  static const struct {
    const char* code;
    Pattern pattern;
  } kDates[] = {
      {"yyyy/m/d", Pattern::kYmd},
      {"yyyy/mm/dd", Pattern::kYmmdd},
      {"m/d", Pattern::kMd},
      {"h:mm", Pattern::kHmm},
      {"h:mm:ss", Pattern::kHmmss},
      {"yyyy/m/d h:mm", Pattern::kYmdHmm},
      {"yyyy年m月d日", Pattern::kJapaneseYmd},
  };
  for (const auto& date : kDates) {
    if (c == date.code) return Date(date.pattern);
  }
  // 0, 0.00, #,##0, #,##0.00 and each with %.
  std::string_view rest = c;
  bool grouping = false;
  if (rest.substr(0, 5) == "#,##0") {
    grouping = true;
    rest.remove_prefix(5);
  } else if (rest.substr(0, 1) == "0") {
    rest.remove_prefix(1);
  } else {
    return Unlisted();
  }
  int decimals = 0;
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() == '0') {
      ++decimals;
      rest.remove_prefix(1);
    }
    if (decimals == 0) return Unlisted();
  }
  bool percent = false;
  if (rest == "%") {
    percent = true;
    rest.remove_prefix(1);
  }
  if (!rest.empty() || decimals > 30) return Unlisted();
  return Fixed(decimals, grouping, percent);
}

NumberFormat BuiltInFormat(int id) {
  switch (id) {
    case 0:
    case 49:  // "@", text: a number in it shows as in General
      return NumberFormat{};
    case 1:
      return Fixed(0, false, false);
    case 2:
      return Fixed(2, false, false);
    case 3:
      return Fixed(0, true, false);
    case 4:
      return Fixed(2, true, false);
    case 9:
      return Fixed(0, false, true);
    case 10:
      return Fixed(2, false, true);
    case 14:
      return Date(Pattern::kYmd);
    case 20:
      return Date(Pattern::kHmm);
    case 21:
      return Date(Pattern::kHmmss);
    case 22:
      return Date(Pattern::kYmdHmm);
    case 31:
      return Date(Pattern::kJapaneseYmd);
    default:
      return Unlisted();
  }
}

std::optional<std::string> FormatNumber(double value, const NumberFormat& format, bool date1904) {
  if (!std::isfinite(value)) return std::nullopt;
  switch (format.kind) {
    case Kind::kGeneral:
      return GeneralText(value);
    case Kind::kFixed: {
      std::string text = FixedText(std::fabs(value), format.decimals, format.percent ? 2 : 0);
      if (format.grouping) text = Grouped(text);
      // A negative value shown as zero has no sign.
      if (value < 0 && !AllZeros(text)) text.insert(text.begin(), '-');
      if (format.percent) text.push_back('%');
      return text;
    }
    case Kind::kDate:
      return DateText(value, format.pattern, date1904);
    case Kind::kWords:
      return format.words[value > 0 ? 0 : value < 0 ? 1 : 2];
    case Kind::kUnlisted:
      break;
  }
  return std::nullopt;
}

}  // namespace mogurappa::sheet
