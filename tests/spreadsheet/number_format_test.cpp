// SPDX-License-Identifier: MIT
#include "spreadsheet/number_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mogurappa::sheet {
namespace {

// Checks the text that a number cell gets from a format code, from a built-in format id and under
// either calendar. Codes go through Shown, which makes a format with FormatOfCode, hands it to
// FormatNumber and turns a result without text into "(none)", so that one table can list refused
// formats and values beside shown text. Built-in formats are looked up by id instead and call
// FormatNumber directly, with the same "(none)" for a refusal.
std::string Shown(double value, const char* code, bool date1904 = false) {
  return FormatNumber(value, FormatOfCode(code), date1904).value_or("(none)");
}

// A time is a fraction of a day and is rounded, not cut: 0.87855324074074 * 86400 is 75907
// seconds, shown as 21:05:07, while 0.99999999 rounds up to a whole day and wraps to 0:00:00. The
// binary value of 1.005 lies slightly below it and must still give 1.01.
TEST(NumberFormatTest, NumbersAreShownAsTheSpreadsheetShowsThem) {
  const struct {
    double value;
    const char* code;
    const char* shown;
  } kCases[] = {
      // General: 15 significant digits, no trailing zeros; E notation from 1E+15 and below 1E-9.
      {0.1 + 0.2, "General", "0.3"},
      {1.0 / 3, "General", "0.333333333333333"},
      {-2.0 / 3, "General", "-0.666666666666667"},
      {123456789012345.0, "General", "123456789012345"},
      {1e15, "General", "1E+15"},
      {1234567890123456.0, "General", "1.23457E+15"},
      {1e-9, "General", "0.000000001"},
      {1.5e-10, "General", "1.5E-10"},
      {-1e100, "General", "-1E+100"},
      {0.0, "General", "0"},
      {100.0, "General", "100"},
      {5.0, "@", "5"},
      // Fixed decimals, rounded half away from zero as shown, not as the binary value lies.
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {1.005, "0.00", "1.01"},
      {0.125, "0.00", "0.13"},
      {-0.4, "0", "0"},
      {9.999, "0.00", "10.00"},
      {0.0, "0.00", "0.00"},
      {1234567.891, "#,##0", "1,234,568"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {999.9996, "#,##0.000", "1,000.000"},
      {0.07, "0%", "7%"},
      {0.125, "0.0%", "12.5%"},
      {-0.0049, "0.00%", "-0.49%"},
      // Dates and times, from day 1 of 1900 (with the 29th of February 1900 that never was).
      {46390, "yyyy/m/d", "2027/1/3"},
      {46390, "YYYY/MM/DD", "2027/01/03"},
      {46746, "m/d", "12/25"},
      {46390.378472222222, "h:mm", "9:05"},
      {0.87855324074074, "h:mm:ss", "21:05:07"},
      {0.99999999, "h:mm:ss", "0:00:00"},
      {46390.3784722222, "yyyy/m/d\\ h:mm", "2027/1/3 9:05"},
      {46390, "yyyy\\年m\\月d\\日", "2027年1月3日"},
      {46390, "yyyy\"年\"m\"月\"d\"日\"", "2027年1月3日"},
      {46390, "[$-411]yyyy/m/d;@", "2027/1/3"},
      {1, "yyyy/m/d", "1900/1/1"},
      {59, "yyyy/m/d", "1900/2/28"},
      {60, "yyyy/m/d", "1900/2/29"},
      {61, "yyyy/m/d", "1900/3/1"},
      {0, "yyyy/m/d", "1900/1/0"},
      {-1, "yyyy/m/d", "(none)"},
      // A truth value as LibreOffice keeps it in an .xlsx.
      {1, "\"TRUE\";\"TRUE\";\"FALSE\"", "TRUE"},
      {0, "\"TRUE\";\"TRUE\";\"FALSE\"", "FALSE"},
      // Formats whose text the reader does not make.
      {12345, "0.00E+00", "(none)"},
      {0.5, "# ?/?", "(none)"},
      {1, "\"¥\"#,##0", "(none)"},
      {1, "#,##0;[Red]-#,##0", "(none)"},
      {46390, "ggge年m月d日", "(none)"},
      {0.5, "hh:mm", "(none)"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Shown(c.value, c.code), c.shown) << c.value << " in " << c.code;
  }
}

// The calendars lie 1462 days apart: 2027/1/3 is 46390 in the table above and 46390 - 1462 = 44928
// here. Day 0 is a real date here, not 1900/1/0.
TEST(NumberFormatTest, The1904CalendarCountsFromItsFirstDay) {
  EXPECT_EQ(Shown(0, "yyyy/m/d", true), "1904/1/1");
  EXPECT_EQ(Shown(44928, "yyyy/m/d", true), "2027/1/3");
}

// Ids 11 and 56 must be refused with no text rather than shown in some other format; ids 0 and 49
// show the number as it stands.
TEST(NumberFormatTest, BuiltInFormatsAreThoseOfJapaneseExcel) {
  const struct {
    int id;
    double value;
    const char* shown;
  } kCases[] = {
      {0, 1.5, "1.5"},
      {1, 1.5, "2"},
      {2, 1.5, "1.50"},
      {3, 1234, "1,234"},
      {4, 1234, "1,234.00"},
      {9, 0.5, "50%"},
      {10, 0.5, "50.00%"},
      {14, 46390, "2027/1/3"},
      {20, 0.5, "12:00"},
      {21, 0.5, "12:00:00"},
      {22, 46390.5, "2027/1/3 12:00"},
      {31, 46390, "2027年1月3日"},
      {49, 7, "7"},
      {11, 1, "(none)"},
      {56, 46390, "(none)"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FormatNumber(c.value, BuiltInFormat(c.id), false).value_or("(none)"), c.shown)
        << c.id;
  }
}

}  // namespace
}  // namespace mogurappa::sheet
