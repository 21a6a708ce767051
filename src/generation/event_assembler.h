// Builds the events of a run from CSV lines still in code page 932, from the compiled template:
// fields that cannot take part in a later pass fill their slots directly, and only the runs of
// "#" and digits that receive any other field go through the literal passes. The literal
// passes of ExpandEvent give the same bytes; they remain the reference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generation/compiled_template.h"
#include "generation/field_scan.h"

namespace mogurappa {

class EventAssembler {
 public:
  enum class Path {
    kAssembled,      // every slot filled directly
    kRunPasses,      // some runs through the literal passes, the rest filled directly
    kLiteralPasses,  // the whole event through ExpandEvent
  };

  // count: CountPlaceholders of the template. delimiter: as for SplitFields.
  EventAssembler(std::u16string_view event_template, int count, std::u16string_view delimiter);

  // Cuts a CSV line (its bytes, without the line break) into fields, as SplitFields cuts the
  // decoded line, and returns how many there are.
  std::size_t Split(std::string_view line);

  // Appends the event of the line last split, in code page 932 and followed by CR LF: the bytes
  // that WriteTextLine writes for ExpandEvent's text. The line must have count() fields.
  Path AppendEventLine(int event_number, std::string& out);

  int count() const { return compiled_.count(); }

 private:
  Path AppendByLiteralPasses(int event_number, std::string& out);
  void AppendAssembled(int event_number, std::string& out);
  // Room for the heading, every literal, every slot's field and the trailer.
  std::size_t AssembledSize() const;
  char* PutPiece(char* p, const CompiledTemplate::Piece& piece, const char* literals,
                 bool& high_before) const;
  void AppendWithRunPasses(int event_number, std::string& out);
  const std::u16string& DecodedField(std::size_t k);

  std::u16string event_template_;
  std::u16string delimiter_;
  CompiledTemplate compiled_;
  std::vector<std::u16string> placeholders_;
  // The lines are cut as bytes, or only after decoding when the delimiter does not allow it.
  bool cut_bytes_ = false;
  FieldScanner scanner_;

  std::string line_;  // the line last split, with room to copy from after its end
  std::size_t line_size_ = 0;
  std::vector<ScannedField> fields_;
  // Per field, for the line being assembled: where its output bytes are.
  struct Output {
    const char* data;
    std::uint32_t offset;  // in converted_, for a converted field
    std::uint32_t size;
  };
  std::vector<Output> field_out_;
  std::string converted_;
  std::u16string scratch_;
  std::vector<std::u16string> decoded_fields_;
  std::vector<std::uint8_t> decoded_;
  std::vector<std::uint8_t> run_dirty_;
  std::vector<std::uint32_t> dirty_runs_;
  std::vector<Output> run_out_;  // per dirty run: its bytes in run_bytes_
  std::string run_bytes_;
};

}  // namespace mogurappa
