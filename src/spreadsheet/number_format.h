// SPDX-License-Identifier: MIT

// The number formats of an .xlsx cell whose text the reader makes itself, the way the spreadsheet
// shows it: General, integers and fixed decimals with or without thousands separators,
// percentages, and a few date and time formats. An .ods file stores the shown text itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mogurappa::sheet {

struct NumberFormat {
  enum class Kind {
    kGeneral,
    kFixed,  // decimals, grouping, percent
    kDate,   // pattern
    // Sections of quoted text alone, chosen by the sign: LibreOffice keeps a truth value in an
    // .xlsx as 1 or 0 in the format "TRUE";"TRUE";"FALSE".
    kWords,  // words: positive, negative, zero
    kUnlisted,
  };
  enum class Pattern { kYmd, kYmmdd, kMd, kHmm, kHmmss, kYmdHmm, kJapaneseYmd };
  Kind kind = Kind::kGeneral;
  int decimals = 0;
  bool grouping = false;
  bool percent = false;
  Pattern pattern = Pattern::kYmd;
  std::string words[3];
};

// A format code of styles.xml (numFmt formatCode), as Excel and LibreOffice write them: letters in
// either case, literals quoted or after a backslash, a locale prefix such as [$-411], and a text
// section ";@" after a date.
NumberFormat FormatOfCode(std::string_view code);
// The formats Excel has without a code (numFmtId below 164), as a Japanese Excel shows them.
NumberFormat BuiltInFormat(int id);

// The value's text in that format, or nothing where the format cannot show it (a date before the
// first day the spreadsheet counts from).
std::optional<std::string> FormatNumber(double value, const NumberFormat& format, bool date1904);

}  // namespace mogurappa::sheet
