// SPDX-License-Identifier: MIT

// The generation run on a CSV file that starts with the UTF-8 byte-order mark; see
// generation_run_harness.h.
#include "generation_run_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return mogurappa::fuzz::FuzzGenerationRun(data, size,
                                            mogurappa::fuzz::CsvEncoding::kUtf8WithMark);
}
