// Builds the events of a run from CSV lines still in code page 932: lines whose fields cannot take
// part in a later pass are put together from the compiled template in one go, and every other
// line goes through the literal passes of ExpandEvent. Both give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generation/compiled_template.h"

namespace mogurappa {

class EventAssembler {
 public:
  enum class Path { kAssembled, kLiteralPasses };

  // count: CountPlaceholders of the template. delimiter: as for SplitFields.
  EventAssembler(std::u16string_view event_template, int count, std::u16string_view delimiter);

  // Cuts a CSV line (its bytes, without the line break) into fields, as SplitFields cuts the
  // decoded line, and returns how many there are. The line must stay as it is until the event
  // has been appended.
  std::size_t Split(std::string_view line);

  // Appends the event of the line last split, in code page 932 and followed by CR LF: the bytes
  // that WriteTextLine writes for ExpandEvent's text. The line must have count() fields.
  Path AppendEventLine(int event_number, std::string& out);

  int count() const { return compiled_.count(); }

 private:
  struct Field {
    std::uint32_t begin;
    std::uint32_t end;
    std::uint8_t flags;
  };

  Path AppendByLiteralPasses(int event_number, std::string& out);
  void AppendAssembled(int event_number, std::string& out);

  std::u16string event_template_;
  std::u16string delimiter_;
  CompiledTemplate compiled_;
  // The delimiter as one byte that is always a character of its own in code page 932, or -1 for
  // none; the lines are then cut only after decoding.
  int delimiter_byte_ = -1;
  bool cut_bytes_ = false;

  std::string_view line_;
  std::vector<Field> fields_;
  // Per field, for the line being assembled: where its output bytes are.
  std::vector<const char*> field_data_;
  std::vector<std::uint32_t> field_offset_;
  std::vector<std::uint32_t> field_size_;
  std::string converted_;
  std::u16string decoded_;
  std::vector<std::u16string> decoded_fields_;
};

}  // namespace mogurappa
