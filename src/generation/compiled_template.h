// SPDX-License-Identifier: MIT

// A template compiled once per run into steps (literal bytes, then a field's slot) by running
// the sequential replacement passes on the template itself, with each inserted field standing
// in as an opaque slot.
//
// Words of the fast path (here, event_assembler.* and field_scan.*):
//   barrier  a character that no placeholder contains: anything but "#" and ASCII digits.
//   stretch  a longest piece of the template without a barrier. No match of any pass reaches
//            past a barrier, so the passes change each stretch on its own, and the text between
//            stretches is copied as it is.
//   slot     the place where a field's text goes, found by running the passes on a stretch.
//   exposed  a slot with no barrier on either side inside its stretch: an empty or all-digit
//            field there can join its neighbours into a placeholder that a later pass replaces.
//   step     literal bytes, at most kLiteralMove of them, followed by one slot (or none); the
//            compiled template is a list of them, a longer literal taking steps without a slot
//            before. A stretch starts in a step (after the text before it) and ends with one.
//   troubled a stretch that this line's fields change beyond filling its slots: a field with a
//            "#" in one of its slots, or an empty or all-digit field in an exposed one. Only a
//            troubled stretch goes through the passes, on its own text.
//
// Worked example, the template "##1#2#" (two placeholders, one stretch). Pass 1 finds "#1#" at
// offset 1, so the stretch compiles to the steps ["#", slot of field 1] ["2#", no slot], and the
// slot is exposed: "#" on its left, "2" on its right.
//   field 1 = "x":  the steps give "#" "x" "2#" = "#x2#", as the passes do (pass 2 finds no
//                   "#2#" in "#x2#").
//   field 1 = "":   filling would give "#2#", which pass 2 would replace by field 2. An empty
//                   field in an exposed slot makes the stretch troubled, so for this line the
//                   passes run on "##1#2#" itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generation/output_encoding.h"
#include "generation/over_copy.h"
#include "generation/placeholder_syntax.h"

namespace mogurappa {

class CompiledTemplate {
 public:
  struct Step {
    std::uint32_t offset;  // the literal bytes before the slot in literal_bytes(), maybe none
    std::uint32_t size;    // at most kLiteralMove
    std::uint32_t field;   // the 0-based field of the slot; count() for a step without a slot
  };

  struct Stretch {
    std::string text;      // "#" and digits alone, so its bytes are its characters
    std::uint32_t first;   // the step it starts in
    std::uint32_t before;  // how many of that step's literal bytes come before it
    std::uint32_t end;     // one past its last step
  };

  // The literals are kept in the encoding the events are written in; a stretch's text, "#" and
  // digits, is the same in both.
  CompiledTemplate(std::u16string_view event_template, int count,
                   OutputEncoding encoding = OutputEncoding::kCp932);

  const std::vector<Step>& steps() const { return steps_; }
  const std::vector<Stretch>& stretches() const { return stretches_; }
  // Every literal, encoded on its own, with kLostMarker for each character code page 932 cannot
  // hold; kOverCopy bytes of room follow.
  const char* literal_bytes() const { return literal_bytes_.data(); }
  // Some literal holds a character that code page 932 cannot hold, so every event does.
  bool loses_characters() const { return loses_characters_; }
  // The bytes of all literals together.
  std::size_t literal_size() const { return literal_size_; }
  int count() const { return count_; }
  // How many slots field k fills.
  int uses(int field) const { return uses_[static_cast<std::size_t>(field)]; }
  // The stretches with a slot of the field, and those with an exposed one; each once, in order.
  const std::vector<std::uint32_t>& stretches_of(int field) const {
    return stretches_of_field_[static_cast<std::size_t>(field)];
  }
  const std::vector<std::uint32_t>& exposed_stretches_of(int field) const {
    return exposed_stretches_of_field_[static_cast<std::size_t>(field)];
  }
  // The fields with an exposed slot, each once.
  const std::vector<int>& fields_exposed() const { return fields_exposed_; }
  // A literal that ends with a high surrogate and the next one, past a stretch, starts with a
  // low surrogate: should the passes empty the stretch, the halves meet and are one character
  // of the event, which the steps cannot give. Such a template goes to the literal passes.
  bool has_split_surrogates() const { return has_split_surrogates_; }
  // A literal holds the character whose byte is kLostMarker: its events are made without
  // markers, by the literal passes.
  bool holds_marker() const { return holds_marker_; }

 private:
  void AddLiteral(std::u16string_view text);
  void AddSlot(int field);
  void CompileStretch(std::u16string_view text, const std::vector<std::u16string>& placeholders);

  std::vector<Step> steps_;
  std::vector<Stretch> stretches_;
  std::vector<std::vector<std::uint32_t>> stretches_of_field_;
  std::vector<std::vector<std::uint32_t>> exposed_stretches_of_field_;
  std::vector<int> fields_exposed_;
  std::string literal_bytes_;
  std::size_t literal_size_ = 0;
  std::vector<int> uses_;
  int count_;
  bool has_split_surrogates_ = false;
  bool loses_characters_ = false;
  bool holds_marker_ = false;
  OutputEncoding encoding_;
  // While compiling: the last step has no slot yet and may take more literal bytes.
  bool step_open_ = false;
};

// Written for a character that code page 932 cannot hold while an event is built, and made "?"
// once it is counted. 0xFF is never part of a pair, and alone it is the rarest of characters,
// U+F8F3 of the private use area: a template or line that holds it has its events made from the
// text, without markers.
inline constexpr char kLostMarker = '\xFF';
inline constexpr char16_t kLostMarkerCharacter = u'\uF8F3';

inline bool IsBarrier(char16_t c) { return !InPlaceholder(c); }

}  // namespace mogurappa
