// One stage of the generation run on a thread of its own: the caller hands over a batch (lines to
// assemble, a block to write) and goes on with the next while the stage works on it. Batches are
// done one at a time and in order, so the run's outcome is that of doing them in turn; nothing
// that the work touches may be used by the caller until Finish has returned.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace mogurappa {

template <class Batch>
class HandOff {
 public:
  // work: what is done with each batch; it leaves the batch empty, to be filled again. spare: the
  // batch that the first Hand gives back. Where no thread can be started, Hand does the work.
  HandOff(std::function<void(Batch&)> work, Batch spare)
      : work_(std::move(work)), pending_(std::move(spare)) {
    try {
      thread_ = std::thread(&HandOff::Run, this);
    } catch (const std::system_error&) {
    }
  }
  // On an early return (a line's warning) what is still pending is of no use, but the thread
  // must end before what its work touches goes.
  ~HandOff() { Stop(); }
  HandOff(const HandOff&) = delete;
  HandOff& operator=(const HandOff&) = delete;

  // Gives the batch to the stage and an empty one back, waiting while the one before is still
  // in work. Rethrows what the work threw on an earlier batch, which then is the last one.
  void Hand(Batch& batch) {
    if (!thread_.joinable()) {
      work_(batch);
      return;
    }
    std::unique_lock lock = Idle();
    if (error_) std::rethrow_exception(error_);
    std::swap(pending_, batch);
    busy_ = true;
    lock.unlock();
    changed_.notify_all();
  }

  // Waits until every batch handed over is done; until the next Hand, what the work touches is
  // the caller's. Rethrows as Hand does.
  void Wait() {
    if (!thread_.joinable()) return;
    const std::unique_lock lock = Idle();
    if (error_) std::rethrow_exception(error_);
  }

  // Waits as Wait does and ends the thread.
  void Finish() {
    Stop();
    if (error_) std::rethrow_exception(error_);
  }

 private:
  // The lock, once the thread has no batch in work.
  std::unique_lock<std::mutex> Idle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !busy_; });
    return lock;
  }

  void Stop() {
    if (!thread_.joinable()) return;
    {
      const std::unique_lock lock = Idle();
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return busy_ || stop_; });
      if (!busy_) return;
      lock.unlock();
      std::exception_ptr error;
      try {
        work_(pending_);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      if (error) error_ = error;
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::function<void(Batch&)> work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Batch pending_;
  bool busy_ = false;  // pending_ is the thread's until it clears this
  bool stop_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace mogurappa
