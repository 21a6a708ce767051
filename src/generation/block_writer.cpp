#include "block_writer.h"

#include <system_error>
#include <utility>

namespace mogurappa {

BlockWriter::BlockWriter(FileReplacement& output, std::size_t block_capacity) : output_(output) {
  // Grown from nothing, the block the caller gets back would be copied into ever larger ones
  // while the first events after the hand-over are gathered. Before the thread starts: a throw
  // after it would leave it running.
  pending_.Room(block_capacity);
  try {
    thread_ = std::thread(&BlockWriter::Run, this);
  } catch (const std::system_error&) {
    // No thread: Write writes at once.
    pending_ = OutputBlock();
  }
}

BlockWriter::~BlockWriter() {
  // On an early return (a line's warning) the blocks still pending are of no use, but the
  // thread must end before the output it writes to goes.
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BlockWriter::Write(OutputBlock& block) {
  if (!thread_.joinable()) {
    output_.Write(block.bytes());
    block.clear();
    return;
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !has_pending_; });
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  std::swap(pending_, block);  // the one given back was cleared by the writer
  has_pending_ = true;
  lock.unlock();
  changed_.notify_all();
}

void BlockWriter::Finish() {
  if (thread_.joinable()) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !has_pending_; });
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

bool BlockWriter::failed() {
  if (!thread_.joinable()) return output_.failed();
  std::lock_guard lock(mutex_);
  return failed_;
}

void BlockWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return has_pending_ || stop_; });
    if (!has_pending_) return;
    lock.unlock();
    bool failed = false;
    std::exception_ptr error;
    try {
      output_.Write(pending_.bytes());
      failed = output_.failed();
    } catch (...) {
      error = std::current_exception();
    }
    pending_.clear();
    lock.lock();
    failed_ = failed;
    if (error) error_ = error;
    has_pending_ = false;
    changed_.notify_all();
  }
}

}  // namespace mogurappa
