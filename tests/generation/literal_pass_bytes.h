// SPDX-License-Identifier: MIT

// The event's bytes by the plainest form of the rules, for the tests to hold the assembled events
// against: decode the line, cut it, run the passes, encode the event and end it with
// WriteTextLine's CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "generation/placeholders.h"
#include "text/cp932.h"

namespace mogurappa::test_support {

inline std::string LiteralPassBytes(std::u16string_view event_template, int number,
                                    std::string_view line, std::u16string_view delimiter) {
  std::vector<std::u16string> fields;
  SplitFields(DecodeCp932(line), delimiter, fields);
  const int count = CountPlaceholders(event_template);
  return EncodeCp932(ExpandEvent(event_template, number, fields, count)) + "\r\n";
}

}  // namespace mogurappa::test_support
