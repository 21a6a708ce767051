// SPDX-License-Identifier: MIT
#include "spreadsheet/chunked_xml.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace mogurappa::sheet {
namespace {

// Where a part's header or one chunk gives up waiting for a cut: a row that long, or a header
// that long, is read by one parser.
constexpr std::size_t kMostChunkFactor = 8;

bool EndsName(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/';
}

// The start of "<tag" followed by the end of its name, searching from `from` on, or npos.
std::size_t FirstCut(std::string_view bytes, std::string_view opening, std::size_t from) {
  for (std::size_t at = bytes.find(opening, from); at != std::string_view::npos;
       at = bytes.find(opening, at + 1)) {
    if (at + opening.size() >= bytes.size()) return std::string_view::npos;
    if (EndsName(bytes[at + opening.size()])) return at;
  }
  return std::string_view::npos;
}

bool IsUtf8(std::string encoding) {
  std::transform(encoding.begin(), encoding.end(), encoding.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return encoding.empty() || encoding == "UTF-8";
}

struct Chunk {
  std::string bytes;
  std::vector<PieceMark> marks;
  std::uint64_t offset = 0;  // in the part
  bool last = false;
  std::unique_ptr<ChunkJob> job;
  bool done = false;
  bool clean = false;
  std::exception_ptr thrown;
};

class Chunker {
 public:
  Chunker(const std::function<std::unique_ptr<ChunkJob>()>& make,
          const std::function<Join(ChunkJob&, const ChunkJob*)>& join, unsigned most_threads)
      : make_(make), join_(join), most_threads_(most_threads) {}

  ~Chunker() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      changed_.notify_all();
    }
    for (std::thread& worker : workers_) worker.join();
  }

  // The part up to its first cut, parsed here: it names the elements every later chunk is
  // parsed inside. False where it cannot.
  bool Header(std::string bytes, std::vector<PieceMark> marks) {
    auto chunk = std::make_unique<Chunk>();
    chunk->job = make_();
    XmlStream stream(chunk->job->handler());
    chunk->job->Bind(stream);
    std::vector<OpenElement> open;
    stream.Begin(&open);
    bool clean = stream.Feed(bytes, marks, false);
    for (const OpenElement& element : open) {
      prefix_ += '<' + element.name + element.declarations + '>';
    }
    for (auto element = open.rbegin(); element != open.rend(); ++element) {
      suffix_ += "</" + element->name + '>';
    }
    clean = clean && !open.empty() && stream.Feed(suffix_, {}, true, true) && stream.clean() &&
            IsUtf8(stream.declared_encoding());
    stream.Finish();
    if (!clean) return false;
    chunk->offset = 0;
    chunk->done = chunk->clean = true;
    next_offset_ = bytes.size();
    order_.push_back(std::move(chunk));
    return true;
  }

  // Hands the chunk on; false once the reading is to end, as `end_` says.
  bool Submit(std::string bytes, std::vector<PieceMark> marks, bool last) {
    auto chunk = std::make_unique<Chunk>();
    chunk->bytes = std::move(bytes);
    chunk->marks = std::move(marks);
    chunk->offset = next_offset_;
    chunk->last = last;
    chunk->job = make_();
    next_offset_ += chunk->bytes.size();
    Chunk* raw = chunk.get();
    if (!last) StartWorkers();
    {
      std::lock_guard lock(mutex_);
      order_.push_back(std::move(chunk));
      if (!workers_.empty()) {
        waiting_.push_back(raw);
        changed_.notify_all();
      }
    }
    if (workers_.empty()) {
      Parse(*raw);
      raw->done = true;
    }
    // Chunks in flight stay few, so that their bytes stay a few megabytes.
    return JoinDone(workers_.size() + 2);
  }

  // Joins every chunk parsed so far in order, waiting until at most `most` are left; false once
  // the reading is to end.
  bool JoinDone(std::size_t most) {
    for (;;) {
      std::unique_ptr<Chunk> front;
      {
        std::unique_lock lock(mutex_);
        if (order_.empty()) return true;
        if (!order_.front()->done) {
          if (order_.size() <= most) return true;
          changed_.wait(lock, [&] { return order_.front()->done; });
        }
        front = std::move(order_.front());
        order_.pop_front();
      }
      if (front->thrown) std::rethrow_exception(front->thrown);
      Join joined = Join::kRedo;
      if (front->clean && (!joined_ || joined_->AtRest())) {
        joined = join_(*front->job, joined_ ? joined_.get() : nullptr);
      }
      if (joined == Join::kStop) {
        end_.kind = ChunkedEnd::Kind::kStopped;
        return false;
      }
      if (joined == Join::kRedo) {
        end_.kind = ChunkedEnd::Kind::kRedo;
        end_.redo_from = front->offset;
        return false;
      }
      joined_ = std::move(front->job);
      ++Chunking().joined;
      if (joined_->Ended()) {
        ended_ = true;
        return false;
      }
    }
  }

  // Every chunk not yet joined is passed over and one parser goes on from the first of them.
  void Redo(std::uint64_t from) {
    std::lock_guard lock(mutex_);
    if (end_.kind != ChunkedEnd::Kind::kDone || ended_) return;
    end_.kind = ChunkedEnd::Kind::kRedo;
    end_.redo_from = order_.empty() ? from : order_.front()->offset;
  }

  std::uint64_t next_offset() const { return next_offset_; }
  ChunkedEnd end() const { return end_; }

 private:
  void StartWorkers() {
    if (started_) return;
    started_ = true;
    unsigned threads = Chunking().threads;
    if (threads == 0) {
      threads = std::clamp(std::thread::hardware_concurrency(), 2u, most_threads_ + 1) - 1;
    }
    for (unsigned k = 0; k < threads; ++k) {
      std::optional<std::thread> worker = StartThread([this] { Work(); });
      if (!worker) break;  // fewer parsers, or none: the chunks are parsed here
      workers_.push_back(std::move(*worker));
    }
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return quit_ || !waiting_.empty(); });
      if (quit_) return;
      Chunk* chunk = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      Parse(*chunk);
      lock.lock();
      chunk->done = true;
      changed_.notify_all();
    }
  }

  void Parse(Chunk& chunk) {
    try {
      XmlStream stream(chunk.job->handler());
      chunk.job->Bind(stream);
      stream.Begin();
      bool clean = stream.Feed(prefix_, {}, false, true) &&
                   stream.Feed(chunk.bytes, chunk.marks, chunk.last);
      if (clean && !chunk.last) clean = stream.Feed(suffix_, {}, true, true);
      chunk.clean = clean && stream.clean();
      stream.Finish();
      if (chunk.job->Ended()) chunk.clean = true;
    } catch (...) {
      chunk.thrown = std::current_exception();
    }
    chunk.bytes = std::string();
    chunk.marks = {};
  }

  const std::function<std::unique_ptr<ChunkJob>()>& make_;
  const std::function<Join(ChunkJob&, const ChunkJob*)>& join_;
  unsigned most_threads_;
  std::string prefix_;
  std::string suffix_;
  std::uint64_t next_offset_ = 0;
  std::unique_ptr<ChunkJob> joined_;
  ChunkedEnd end_;
  bool ended_ = false;  // by a chunk's handler: the rest of the part is not read
  bool started_ = false;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Chunk>> order_;  // handed on, not yet joined
  std::deque<Chunk*> waiting_;                // not yet parsed
  bool quit_ = false;
};

}  // namespace

ChunkSettings& Chunking() {
  static ChunkSettings settings;
  return settings;
}

ChunkedEnd ParseInChunks(ZipArchive& archive, const std::string& member, std::string_view tag,
                         const std::function<std::unique_ptr<ChunkJob>()>& make,
                         const std::function<Join(ChunkJob& job, const ChunkJob* before)>& join,
                         unsigned most_threads) {
  const std::size_t size = Chunking().bytes;
  if (size == 0) return {ChunkedEnd::Kind::kRedo, 0};
  const std::string opening = '<' + std::string(tag);
  Chunker chunker(make, join, most_threads);
  std::string current;  // from the part's offset chunker.next_offset() on
  current.reserve(size + ZipArchive::kPieceSize);
  std::vector<PieceMark> marks;
  bool header = true;
  bool ending = false;  // the chunker said so
  bool redo = false;
  // Cuts `current` at `at`: the chunk before it, with its marks, as a string of its own size; the
  // bytes after it stay, with theirs.
  const auto cut = [&](std::size_t at) {
    std::pair<std::string, std::vector<PieceMark>> chunk{current.substr(0, at), {}};
    current.erase(0, at);
    std::size_t kept = 0;
    while (kept < marks.size() && marks[kept].offset < at) ++kept;
    chunk.second.assign(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(kept));
    marks.erase(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(kept));
    for (PieceMark& mark : marks) mark.offset -= at;
    return chunk;
  };
  const std::optional<ReadFailure> failure = archive.Read(member, [&](std::string_view bytes) {
    const std::size_t searched =
        current.size() < opening.size() ? 0 : current.size() - opening.size();
    marks.push_back({current.size(), archive.unpacked()});
    current += bytes;
    if (header) {
      const std::size_t at = FirstCut(current, opening, searched);
      if (at == std::string::npos) {
        if (current.size() <= kMostChunkFactor * size) return true;
        redo = true;
        return false;
      }
      auto [chunk, chunk_marks] = cut(at);
      header = false;
      if (!chunker.Header(std::move(chunk), std::move(chunk_marks))) {
        redo = true;
        return false;
      }
      if (!chunker.JoinDone(0)) return !(ending = true);
    }
    while (current.size() >= size) {
      const std::size_t at = FirstCut(current, opening, size);
      if (at == std::string::npos) {
        if (current.size() <= kMostChunkFactor * size) break;
        redo = true;
        return false;
      }
      auto [chunk, chunk_marks] = cut(at);
      if (!chunker.Submit(std::move(chunk), std::move(chunk_marks), false)) return !(ending = true);
    }
    return true;
  });
  if (!ending) {
    if (header) {
      redo = true;  // no cut: nothing was joined
    } else if (failure || redo) {
      redo = true;
    } else if (!chunker.Submit(std::move(current), std::move(marks), true)) {
      ending = true;
    }
  }
  if (!ending && !chunker.JoinDone(0)) ending = true;
  if (redo) chunker.Redo(chunker.next_offset());
  return chunker.end();
}

}  // namespace mogurappa::sheet
