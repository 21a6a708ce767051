// SPDX-License-Identifier: MIT

// The generation run on a CSV file of UTF-8 text without the mark, with LF or CR LF line ends,
// that may turn into other bytes at any point; see generation_run_harness.h.
#include "generation_run_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return mogurappa::fuzz::FuzzGenerationRun(data, size, mogurappa::fuzz::CsvEncoding::kUtf8Text);
}
