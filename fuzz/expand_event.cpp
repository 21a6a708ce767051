// Arbitrary templates and fields: CountPlaceholders and ExpandEvent must give exactly what the
// literal sequential passes give, however the generation core goes about it.
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "fuzz_text.h"
#include "generation/placeholders.h"
#include "reference.h"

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
  return 0;
}
