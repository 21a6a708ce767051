// SPDX-License-Identifier: MIT

// The generation run on a CSV file of UTF-16 text after its byte-order mark, little- or
// big-endian, as Excel saves 「Unicode テキスト」; see generation_run_harness.h.
#include "generation_run_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return mogurappa::fuzz::FuzzGenerationRun(data, size, mogurappa::fuzz::CsvEncoding::kUtf16Text);
}
