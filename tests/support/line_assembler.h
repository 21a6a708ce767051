// SPDX-License-Identifier: MIT

// An EventAssembler for one line at a time from anywhere, as the tests and the fuzz targets feed
// it: the line is copied first, with the readable bytes that the scan needs after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "generation/event_assembler.h"

namespace mogurappa::test_support {

class LineAssembler {
 public:
  LineAssembler(std::u16string_view event_template, int count, std::u16string_view delimiter,
                OutputEncoding encoding = OutputEncoding::kCp932)
      : assembler_(event_template, count, delimiter, encoding) {}

  // How many fields the line has, as EventAssembler::Scan counts them.
  std::size_t Split(std::string_view line) {
    copy_.assign(line);
    copy_.append(EventAssembler::kLineSlack, '\0');
    size_ = line.size();
    return assembler_.Scan(std::string_view(copy_.data(), size_), fields_);
  }
  // The event of the line last split, which must have one field per placeholder.
  EventAssembler::Path AppendEventLine(int event_number, std::string& out) {
    block_.clear();
    const EventAssembler::Path path = assembler_.AppendEvent(
        event_number, std::string_view(copy_.data(), size_), fields_, block_);
    out += block_.bytes();
    return path;
  }

 private:
  EventAssembler assembler_;
  std::string copy_;
  std::size_t size_ = 0;
  ScannedFields fields_;
  OutputBlock block_;
};

}  // namespace mogurappa::test_support
