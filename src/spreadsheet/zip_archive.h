// SPDX-License-Identifier: MIT

// The zip archive an .xlsx or .ods file is, held in memory, with the limits a spreadsheet reader
// needs against files made to exhaust it: everything unpacked at most kMostUnpacked bytes, no
// large member compressed more than kMostRatio : 1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mogurappa::sheet {

// Why a file cannot be read, in the words of the notice: "damaged", "encrypted", "too large".
struct ReadFailure {
  std::u16string reason;  // without the file's name; a whole sentence
};

class ZipArchive {
 public:
  static constexpr std::uint64_t kMostUnpacked = 200ull * 1024 * 1024;
  static constexpr std::uint64_t kMostRatio = 100;
  // Below this a member cannot exhaust anything, whatever it is packed to (an empty sheet of a
  // few hundred spaces packs to a few bytes).
  static constexpr std::uint64_t kRatioFloor = 1024 * 1024;
  // Read gives a member in pieces of at most this many bytes.
  static constexpr std::size_t kPieceSize = 256 * 1024;

  ZipArchive();
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // The archive's bytes, kept for as long as it is open. Checks every member against the limits.
  std::optional<ReadFailure> Open(std::string bytes);
  bool Has(const std::string& name) const;
  // The member's bytes in pieces, in order; the piece function returns false to stop early.
  // Counts towards kMostUnpacked whatever the member's header says.
  std::optional<ReadFailure> Read(const std::string& name,
                                  const std::function<bool(std::string_view)>& piece);
  // A small member whole (at most `most` bytes), or nothing if it is missing or larger.
  std::optional<std::string> ReadSmall(const std::string& name, std::size_t most);

  // Another reader of the same bytes, for another thread (libzip's archive is for one thread at a
  // time), which counts on from what this one has unpacked so far. This archive must stay open
  // for as long as it is used. Nothing if the bytes cannot be opened again.
  std::unique_ptr<ZipArchive> Share() const;
  // The bytes unpacked by Read so far.
  std::uint64_t unpacked() const { return unpacked_; }
  // Counts on from an earlier count again, for a member that is read once more from its start.
  void Recount(std::uint64_t unpacked) { unpacked_ = unpacked; }

 private:
  struct Handle;
  bool OpenView();

  std::string bytes_;
  std::string_view view_;  // bytes_, or the bytes of the archive shared
  std::unique_ptr<Handle> zip_;
  std::uint64_t unpacked_ = 0;
};

}  // namespace mogurappa::sheet
