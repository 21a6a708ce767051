// A template compiled once per run into literal text and field slots, by running the sequential
// replacement passes on the template itself with each inserted field standing as an opaque slot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mogurappa {

// A placeholder holds only "#" and digits, so no match ever takes in any other character, and
// no pass removes one. The template therefore falls apart into runs of "#" and digits, each
// changed by the passes on its own, and the text between them, which never changes.
class CompiledTemplate {
 public:
  struct Piece {
    int field;             // the 0-based field of a slot, or -1 for literal text
    int run;               // the run the piece comes from, or -1 for the text between runs
    std::uint32_t offset;  // literal text: its bytes in literal_bytes()
    std::uint32_t size;
    bool starts_with_low_surrogate;  // literal text only
    bool ends_with_high_surrogate;
    // A slot with neither side next to a character that no placeholder contains: a field
    // there that is empty or all digits could join its neighbours into a placeholder that a
    // later pass finds, so the slot does not hold for it.
    bool exposed;
  };

  // The assembled template as literal-then-slot steps, for the lines where no halves of a
  // surrogate pair can meet: the last step has no slot (field -1).
  struct Step {
    std::uint32_t offset;  // the literal before the slot, possibly empty
    std::uint32_t size;
    int field;
  };

  struct Run {
    std::u16string text;  // as in the template
    std::uint32_t first_piece;
    std::uint32_t pieces;
  };

  CompiledTemplate(std::u16string_view event_template, int count);

  // The template part of the expanded event in order, one piece per literal between slots.
  const std::vector<Piece>& pieces() const { return pieces_; }
  const std::vector<Step>& steps() const { return steps_; }
  // The same, cut at the ends of every run, and with the run of each piece.
  const std::vector<Piece>& run_pieces() const { return run_pieces_; }
  const std::vector<Run>& runs() const { return runs_; }
  // Pieces are copied in whole blocks of this many bytes where they are shorter, so every
  // buffer they are copied from or into has this much room after its end.
  static constexpr std::size_t kCopySlack = 32;

  // Every literal, encoded to code page 932 on its own; kCopySlack bytes of room follow.
  const char* literal_bytes() const { return literal_bytes_.data(); }
  // The bytes of all literal pieces together.
  std::size_t literal_size() const { return literal_size_; }
  int count() const { return count_; }
  // How many slots field k fills.
  int uses(int field) const { return uses_[static_cast<std::size_t>(field)]; }
  // The runs with a slot of the field, and those with an exposed one; each run once, in order.
  const std::vector<std::uint32_t>& runs_of(int field) const {
    return runs_of_field_[static_cast<std::size_t>(field)];
  }
  const std::vector<std::uint32_t>& exposed_runs_of(int field) const {
    return exposed_runs_of_field_[static_cast<std::size_t>(field)];
  }
  // Some slot of the field is exposed.
  bool may_join_neighbours(int field) const { return may_join_[static_cast<std::size_t>(field)]; }
  // Some literal ends with a high surrogate and some later one starts with a low surrogate: with
  // only empty fields between them, the two halves meet in the output and are one character.
  bool has_split_surrogates() const { return has_split_surrogates_; }

 private:
  void AddLiteral(std::u16string_view text, int run);
  void CompileRun(std::u16string_view text, const std::vector<std::u16string>& placeholders);

  std::vector<Piece> pieces_;
  std::vector<Step> steps_;
  std::vector<Piece> run_pieces_;
  std::vector<Run> runs_;
  std::vector<std::vector<std::uint32_t>> runs_of_field_;
  std::vector<std::vector<std::uint32_t>> exposed_runs_of_field_;
  std::string literal_bytes_;
  std::size_t literal_size_ = 0;
  std::vector<int> uses_;
  std::vector<bool> may_join_;
  int count_;
  bool has_split_surrogates_ = false;
};

// A character that no placeholder contains.
inline bool IsBarrier(char16_t c) { return c != u'#' && (c < u'0' || c > u'9'); }

}  // namespace mogurappa
