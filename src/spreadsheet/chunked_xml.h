// SPDX-License-Identifier: MIT

// A large part of a workbook parsed in chunks side by side. Its XML, unpacked in order, is cut just
// before an element that spreadsheet programs write again and again at one level (a row, a shared
// string); each chunk is parsed by a parser of its own inside the elements open at that level,
// written again with their namespace declarations, and the chunks' results are joined in order.
// Whatever the chunks cannot prove (a cut inside a comment, a CDATA section or a processing
// instruction, a chunk that is not whole XML, a handler that does not end a chunk where it began,
// an encoding other than UTF-8, a fault of the part) leaves the rest to one parser, which then
// gives exactly what it gives alone.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "spreadsheet/xml_stream.h"
#include "spreadsheet/zip_archive.h"

namespace mogurappa::sheet {

struct ChunkSettings {
  // A chunk is cut once this much of the part is in: large enough that the parsers' own starts
  // cost nothing, small enough that a few of them in flight stay a few megabytes.
  // 0: every part is read by one parser.
  std::size_t bytes = 256 * 1024;
  // Parsers beside the thread that unpacks; 0: one fewer than the machine's processors, up to
  // the part's most. Tests ask for other counts.
  unsigned threads = 0;
  // Tests: every thread start fails, as it can where the system has none left.
  bool refuse_threads = false;
  // Tests: chunks joined so far, so that a test knows the chunks were not all passed over.
  std::atomic<std::size_t> joined{0};
};
ChunkSettings& Chunking();

// A thread running `work`, or nothing where the system cannot start one.
template <class Work>
std::optional<std::thread> StartThread(Work&& work) {
  if (Chunking().refuse_threads) return std::nullopt;
  try {
    return std::thread(std::forward<Work>(work));
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

// One chunk's handler and what it keeps of the chunk.
class ChunkJob {
 public:
  virtual ~ChunkJob() = default;
  virtual XmlHandler& handler() = 0;
  virtual void Bind(XmlStream& stream) = 0;
  // Whether the handler ended its chunk in the state it began it in, which is what the next
  // chunk's handler, made anew, takes for granted.
  virtual bool AtRest() const = 0;
  // Whether the handler stopped the chunk because the part holds nothing more it reads: the
  // chunk is joined and the rest of the part is not read.
  virtual bool Ended() const { return false; }
};

enum class Join {
  kJoined,
  kRedo,  // the chunk does not follow from the one before it
  kStop,  // the reading ends
};

struct ChunkedEnd {
  enum class Kind { kDone, kRedo, kStopped };
  Kind kind = Kind::kDone;
  // For kRedo: the offset in the part from which one parser must give what it reads; every chunk
  // before it has been joined.
  std::uint64_t redo_from = 0;
};

// Parses `member` in chunks cut before each <tag> at the level of the first, each with a job
// from `make`, on at most `most_threads` parsers (fewer on a smaller machine); `join` takes the
// jobs in order on the calling thread, with the one joined before (nullptr for the first). The
// archive has counted what was unpacked, also for kRedo.
ChunkedEnd ParseInChunks(ZipArchive& archive, const std::string& member, std::string_view tag,
                         const std::function<std::unique_ptr<ChunkJob>()>& make,
                         const std::function<Join(ChunkJob& job, const ChunkJob* before)>& join,
                         unsigned most_threads);

}  // namespace mogurappa::sheet
