// SPDX-License-Identifier: MIT

// Arbitrary templates and fields: CountPlaceholders, ExpandEvent and the event assembler that
// the generation run uses must give exactly what the literal sequential passes give, in code
// page 932 and in UTF-8.
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "fuzz_text.h"
#include "generation/event_assembler.h"
#include "generation/placeholders.h"
#include "platform/unicode.h"
#include "reference.h"
#include "support/line_assembler.h"
#include "text/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mogurappa::fuzz;
  FuzzedDataProvider provider(data, size);
  const int event_number = provider.ConsumeIntegralInRange(0, 9999);
  const std::u16string event_template = ConsumeText(provider, 2048);
  const int count = ReferenceCount(event_template);
  FUZZ_CHECK(mogurappa::CountPlaceholders(event_template) == count);

  std::vector<std::u16string> fields;
  for (int k = 0; k < count; ++k) fields.push_back(ConsumeText(provider, 64));
  const std::optional<std::u16string> expected =
      ReferenceExpand(event_template, event_number, fields, count, std::size_t{1} << 16);
  // Fields that bring in later placeholders can double the text with every pass; such a text
  // says nothing new and would only exhaust memory.
  if (!expected) return -1;
  FUZZ_CHECK(mogurappa::ExpandEvent(event_template, event_number, fields, count) == *expected);

  // The same fields as a CSV line on disk would hold them: in code page 932, cut at commas, so
  // a field holds no comma and no line break, and only what the code page can hold.
  if (count == 0) return 0;
  std::string line;
  std::vector<std::u16string> read_fields;
  for (int k = 0; k < count; ++k) {
    std::u16string field;
    for (char16_t c : fields[k]) {
      if (c != u',' && c != u'\r') field.push_back(c);
    }
    const std::string bytes = mogurappa::EncodeCp932(field);
    if (k > 0) line += ',';
    line += bytes;
    read_fields.push_back(mogurappa::DecodeCp932(bytes));
  }
  const std::optional<std::u16string> expected_line =
      ReferenceExpand(event_template, event_number, read_fields, count, std::size_t{1} << 16);
  if (!expected_line) return 0;
  mogurappa::test_support::LineAssembler assembler(event_template, count, u",");
  FUZZ_CHECK(assembler.Split(line) == static_cast<std::size_t>(count));
  std::string out;
  assembler.AppendEventLine(event_number, out);
  const std::string expected_bytes = mogurappa::EncodeCp932(*expected_line) + "\r\n";
  FUZZ_CHECK(out == expected_bytes);

  // In UTF-8, as on Linux: the characters of the code page 932 event.
  mogurappa::test_support::LineAssembler in_utf8(event_template, count, u",",
                                                 mogurappa::OutputEncoding::kUtf8);
  FUZZ_CHECK(in_utf8.Split(line) == static_cast<std::size_t>(count));
  std::string utf8_out;
  in_utf8.AppendEventLine(event_number, utf8_out);
  FUZZ_CHECK(utf8_out == mogurappa::Utf16ToUtf8(mogurappa::DecodeCp932(expected_bytes)));
  return 0;
}
