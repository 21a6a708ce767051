// A template compiled once per run into literal text and field slots, by running the sequential
// replacement passes on the template itself with each inserted field standing as an opaque slot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mogurappa {

class CompiledTemplate {
 public:
  struct Piece {
    int field;             // the 0-based field of a slot, or -1 for literal text
    std::uint32_t offset;  // literal text: its bytes in literal_bytes()
    std::uint32_t size;
    bool starts_with_low_surrogate;  // literal text only
    bool ends_with_high_surrogate;
  };

  CompiledTemplate(std::u16string_view event_template, int count);

  // The template part of the expanded event, in order. No two literals are next to each other.
  const std::vector<Piece>& pieces() const { return pieces_; }
  // Every literal, encoded to code page 932 on its own.
  const std::string& literal_bytes() const { return literal_bytes_; }
  int count() const { return count_; }
  // How many slots field k fills.
  int uses(int field) const { return uses_[static_cast<std::size_t>(field)]; }
  // True when some slot of the field has on neither side a character that can never belong to
  // a placeholder. Such a field, when it is empty or all digits, could join the text on its two
  // sides into a placeholder that a later pass would find; the slots then do not hold.
  bool may_join_neighbours(int field) const { return may_join_[static_cast<std::size_t>(field)]; }
  // Some literal ends with a high surrogate and some later one starts with a low surrogate: with
  // only empty fields between them, the two halves meet in the output and are one character.
  bool has_split_surrogates() const { return has_split_surrogates_; }

 private:
  std::vector<Piece> pieces_;
  std::string literal_bytes_;
  std::vector<int> uses_;
  std::vector<bool> may_join_;
  int count_;
  bool has_split_surrogates_ = false;
};

}  // namespace mogurappa
