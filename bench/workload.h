// SPDX-License-Identifier: MIT

// The benchmark workloads: a condition-event template and a CSV file of 10,000 lines, made from a
// fixed seed in a folder of their own, so every run measures the same job.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace mogurappa::bench {

struct WorkloadShape {
  const char* name;
  std::size_t template_bytes;  // about this many bytes of template text in code page 932
  int lines = 10000;
  int placeholders = 99;
  int uses_per_placeholder = 3;
  // The CSV file as today's editors save it: UTF-8 without the byte-order mark.
  bool utf8_csv = false;
  // The events in UTF-8, as tmp.txt is written on Linux.
  bool utf8_output = false;
  // Placeholders one separator apart, with no words between them: a template full of fields.
  bool dense_template = false;
};

struct Workload {
  std::string name;
  std::filesystem::path folder;  // the program folder too: tmp.txt is written here
  std::filesystem::path csv;
  std::u16string event_template;
  std::uintmax_t csv_bytes = 0;
  bool utf8_output = false;
};

// Writes the CSV file line by line, so making it holds no more memory than one line.
Workload MakeWorkload(const WorkloadShape& shape, const std::filesystem::path& folder);

}  // namespace mogurappa::bench
