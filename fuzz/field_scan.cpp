// SPDX-License-Identifier: MIT

// Arbitrary bytes as a CSV line: the block scan must give exactly the fields and flags of the
// scan one character after the other, whatever the line holds: lead bytes in long stretches
// across blocks, bytes that are no character, pairs that do not come back unchanged, a lead
// byte last, "#" and the delimiter anywhere. And the flags must tell what the decoded fields
// hold.
#include "generation/field_scan.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "generation/placeholders.h"
#include "text/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  static const int kDelimiters[] = {',', '\t', ';', -1};
  const int delimiter = kDelimiters[provider.ConsumeIntegralInRange<int>(0, 3)];
  const std::string line = provider.ConsumeRemainingBytesAsString();
  // The line's break or the end of the buffer follows it, then zeros.
  const std::string padded = line + std::string(mogurappa::FieldScanner::kSlack, '\0');
  const auto* bytes = reinterpret_cast<const unsigned char*>(padded.data());

  const mogurappa::FieldScanner scanner(delimiter);
  mogurappa::ScannedFields bytewise;
  scanner.ScanBytewise(bytes, line.size(), bytewise);
  // Each width the processor has.
  for (const auto width : {mogurappa::VectorWidth::k128, mogurappa::VectorWidth::k256}) {
    if (width > mogurappa::WidestVectors()) break;
    const mogurappa::FieldScanner blocks(delimiter, width);
    if (!blocks.blocks()) break;
    mogurappa::ScannedFields by_blocks;
    blocks.ScanBlocks(bytes, line.size(), by_blocks);
    FUZZ_CHECK(by_blocks.size() == bytewise.size());
    for (std::size_t k = 0; k < bytewise.size(); ++k) {
      FUZZ_CHECK(by_blocks[k].begin == bytewise[k].begin);
      FUZZ_CHECK(by_blocks[k].end == bytewise[k].end);
      FUZZ_CHECK(by_blocks[k].flags == bytewise[k].flags);
    }
  }

  std::vector<std::u16string> decoded;
  const std::u16string separator =
      delimiter < 0 ? std::u16string() : std::u16string(1, static_cast<char16_t>(delimiter));
  mogurappa::SplitFields(mogurappa::DecodeCp932(line), separator, decoded);
  FUZZ_CHECK(decoded.size() == bytewise.size());
  for (std::size_t k = 0; k < bytewise.size(); ++k) {
    const std::u16string& text = decoded[k];
    FUZZ_CHECK(((bytewise[k].flags & mogurappa::kFieldHasHash) != 0) ==
               (text.find(u'#') != std::u16string::npos));
    if (!(bytewise[k].flags & mogurappa::kFieldNeedsConversion)) {
      FUZZ_CHECK(mogurappa::EncodeCp932(text) ==
                 line.substr(bytewise[k].begin, bytewise[k].end - bytewise[k].begin));
    }
  }
  return 0;
}
