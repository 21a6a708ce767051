// Writes the blocks of a generation run's output on a thread of its own, so that the next block
// is assembled while the last one goes to the file. The run's outcome does not change: the
// blocks reach the file in order, the first failure is kept, and nothing else touches the file
// until Finish has returned.
#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "generation/event_assembler.h"
#include "platform/text_file.h"

namespace mogurappa {

class BlockWriter {
 public:
  // Writes on the calling thread instead where no thread can be started. block_capacity: the
  // room of the caller's block, which the one given back by the first Write gets too.
  BlockWriter(FileReplacement& output, std::size_t block_capacity);
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Hands the block over to be written and gives back an empty one, waiting while the block
  // before is still being written.
  void Write(OutputBlock& block);
  // Waits until every block is written; after it the output is the caller's again. Rethrows
  // what a write threw.
  void Finish();
  // Some write failed, so that assembling more events is of no use. Known a block late at most.
  bool failed();

 private:
  void Run();

  FileReplacement& output_;
  std::mutex mutex_;
  std::condition_variable changed_;
  OutputBlock pending_;
  bool has_pending_ = false;  // pending_ is the writer's until it clears this
  bool stop_ = false;
  bool failed_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace mogurappa
