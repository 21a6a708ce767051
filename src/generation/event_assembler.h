// SPDX-License-Identifier: MIT

// Builds the events of a run from CSV lines still in code page 932, from the compiled template
// (see compiled_template.h for the words): one scan of the line's fields, then one loop over the
// steps, in which a stretch that the line troubles is replaced by what the passes make of it.
// The literal passes of ExpandEvent give the same bytes; they remain the reference.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generation/compiled_template.h"
#include "generation/field_scan.h"
#include "generation/over_copy.h"
#include "generation/vector_width.h"

namespace mogurappa {

// Bytes gathered for the output file. The room it grows by is not filled first: every byte of
// it is written before it is read.
class OutputBlock {
 public:
  // At least n bytes of room after the end; the bytes written there count once End is called.
  char* Room(std::size_t n);
  void End(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  void Append(std::string_view bytes);
  // Removes the first n bytes; the rest moves to the front.
  void DropFront(std::size_t n);
  std::string_view bytes() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

class EventAssembler {
 public:
  enum class Path {
    kAssembled,      // every slot filled directly
    kStretchPasses,  // troubled stretches through the passes, the rest filled directly
    kLiteralPasses,  // the whole event through ExpandEvent
  };

  // Every line cut after decoding and every event made by the literal passes: in the library
  // that the generation tests are run on a second time (src/generation/CMakeLists.txt), so that
  // their expectations are checked against the plainest form of the rules as well. Never in the
  // program.
#ifdef MOGURAPPA_LITERAL_PASSES_ONLY
  static constexpr bool kLiteralPassesOnly = true;
#else
  static constexpr bool kLiteralPassesOnly = false;
#endif

  // Readable bytes that must follow a line given to Scan or AppendEvent.
  static constexpr std::size_t kLineSlack = FieldScanner::kSlack;
  // The fields are copied from the line where it is.
  static_assert(kLineSlack >= kOverCopy);

  // count: CountPlaceholders of the template. delimiter: as for SplitFields. The events are
  // written in the encoding given: in UTF-8, the characters code page 932 would hold.
  EventAssembler(std::u16string_view event_template, int count, std::u16string_view delimiter,
                 OutputEncoding encoding = OutputEncoding::kCp932,
                 VectorWidth width = WidestVectors());

  // Cuts a CSV line (its bytes, without the line break) into fields, as SplitFields cuts the
  // decoded line, and returns how many there are. The line is scanned where it is: kLineSlack
  // readable bytes follow it, the first of them a CR or a NUL. `fields` stays empty where the
  // delimiter does not allow cutting bytes, or the line is over 4 GiB.
  // plain_bytes: every byte of the line but the markers comes back unchanged when decoded and
  // encoded again, as AppendUtf8AsCp932 writes a line that holds no extra single byte; no pair
  // then needs looking at, and the line is scanned as ScanUtf8 scans one, with the same result.
  std::size_t Scan(std::string_view line, ScannedFields& fields, bool plain_bytes = false) const;
  // Scan for a line in UTF-8 (TakeLinesInUtf8): every byte not below kLowestSecondByte is part of
  // a character and none needs converting; a field that holds a marker is flagged as one to
  // convert, which here means one with a lost character.
  void ScanUtf8(std::string_view line, ScannedFields& fields) const;
  // Lines longer than this are counted before their fields are kept.
  static constexpr std::size_t kCountedFirst = 64 * 1024;
  // Appends the event of a line that Scan found to have one field per placeholder, followed by
  // CR LF: in code page 932 the bytes that WriteTextLine writes for ExpandEvent's text.
  Path AppendEvent(int event_number, std::string_view line, std::span<const ScannedField> fields,
                   OutputBlock& out);
  // The event of a line given as its text, which Scan found to have one field per placeholder:
  // for a line whose bytes hold kLostMarker as a character of its own.
  Path AppendEventOfText(int event_number, std::u16string_view line, OutputBlock& out);
  // The lines given from now on hold kLostMarker for each character code page 932 cannot hold, as
  // AppendUtf8AsCp932 writes them, and never as a character: a line in UTF-8 turned into code
  // page 932. Otherwise a line is code page 932 as read, where the byte is U+F8F3.
  void TakeLinesWithMarkers() { lines_with_markers_ = true; }
  // For UTF-8 output only: the lines given from now on are UTF-8 already, as AppendUtf8AsCp932Utf8
  // writes them, holding only characters that code page 932 holds and kLostMarker for each it
  // cannot; their fields are copied as they are.
  void TakeLinesInUtf8() { lines_in_utf8_ = true; }
  // How many characters of the last event, and of all events so far, code page 932 could not
  // hold: each is "?" in the event. A "?" of the template or the line itself is not counted.
  std::size_t lost_in_last_event() const { return lost_in_last_event_; }
  std::size_t lost_in_all_events() const { return lost_in_all_events_; }

 private:
  struct Bytes;
  // What AppendEvent has found of the event so far.
  struct EventPlan {
    std::uint8_t flags;  // of all its fields together
    bool marked;         // it may hold markers of lost characters
    std::size_t size;    // the room it takes, at least
  };

  // AppendEvent's steps, in order.
  bool TakesLiteralPasses(int event_number, std::size_t field_count) const;
  EventPlan TakeFields(std::string_view line, std::span<const ScannedField> fields);
  std::size_t EventRoom(std::string_view line, std::size_t field_count, std::uint8_t flags) const;
  void MarkTroubledStretches(std::span<const ScannedField> fields, std::uint8_t flags);
  void ConvertFieldsToCp932(std::string_view line, std::span<const ScannedField> fields,
                            EventPlan& plan);
  void ConvertFieldsToUtf8(std::string_view line, std::span<const ScannedField> fields,
                           EventPlan& plan);
  void RunPassesOnTroubledStretches();
  void WriteEvent(int event_number, const EventPlan& plan, OutputBlock& out);

  std::size_t ExactRoom(std::size_t field_count) const;
  // The lines are UTF-8 already and so is the output: their fields are copied as they are.
  bool LineInUtf8() const { return lines_in_utf8_ && utf8_; }
  Path AppendByLiteralPasses(int event_number, std::string_view line, OutputBlock& out);
  // Makes each marker of a lost character in the event's bytes a "?", and counts them.
  void CountLost(char* begin, char* end);
  char* PutHeading(char* p, int event_number) const;
  // A step of the compiled template with its field as the place of the field's Bytes, in bytes
  // from the first: the loop over thousands of them takes no multiplication for it.
  struct PutStep {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint32_t field_at;
  };
  using PutStepsFunction = char* (*)(char* p, const PutStep* step, const PutStep* end,
                                     const char* literals, const Bytes* fields);
  static char* PutSteps(char* p, const PutStep* step, const PutStep* end, const char* literals,
                        const Bytes* fields);
  static char* PutStepsWide(char* p, const PutStep* step, const PutStep* end, const char* literals,
                            const Bytes* fields);

  std::u16string event_template_;
  std::u16string delimiter_;
  CompiledTemplate compiled_;
  std::vector<std::string> placeholders_;  // in bytes
  std::string heading_;  // EventHeading's bytes and its line break, for any number
  std::size_t heading_digits_ = 0;
  // The lines are cut as bytes, or only after decoding when the delimiter does not allow it.
  bool cut_bytes_ = false;
  FieldScanner scanner_;
  std::vector<PutStep> steps_;  // the compiled template's, one for one
  // PutSteps, or the same in the widest vectors the processor has.
  PutStepsFunction put_steps_ = PutSteps;
  // ScanUtf8 in 64-byte blocks of 256-bit vectors.
  bool wide_scan_ = false;

  // Bytes to copy: per field for the line being assembled (one more, empty, for the steps
  // without a slot), and per troubled stretch.
  struct Bytes {
    const char* data;
    std::uint32_t offset;  // in the buffer that data will point into, while it may still move
    std::uint32_t size;
  };
  // Per field, its stretches that are more than its placeholder alone. Of a stretch that is
  // only the placeholder, the passes make the field and go on with the field's own text.
  std::vector<std::vector<std::uint32_t>> shared_stretches_of_;
  std::size_t most_uses_ = 1;  // of any one field, and at least 1

  // What one event is assembled in, kept from event to event for its room.
  struct Scratch {
    std::vector<Bytes> field_bytes;
    std::vector<Bytes> stretch_bytes;
    std::vector<std::u16string> decoded_fields;     // for the literal passes
    std::vector<std::uint32_t> troubled_stretches;  // in order
    std::string converted;                          // the fields that change, in code page 932
    std::u16string decoded_field;                   // one of them, between decoding and encoding
    std::string passed;                             // the troubled stretches after the passes
    std::string text;                               // one stretch between passes
    std::string pass;
    // The fields of the line in UTF-8, each converted once however many slots it fills.
    std::unique_ptr<char[]> utf8_fields;
    std::size_t utf8_fields_room = 0;
  };
  Scratch work_;
  std::size_t lost_in_last_event_ = 0;
  std::size_t lost_in_all_events_ = 0;
  bool utf8_ = false;
  bool lines_with_markers_ = false;
  bool lines_in_utf8_ = false;
};

}  // namespace mogurappa
