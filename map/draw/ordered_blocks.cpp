#include "map/draw/ordered_blocks.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The blocks being made and not yet written, and who makes which.
class BlockQueue {
 public:
  BlockQueue(std::size_t count, std::size_t window,
             const std::function<std::string(std::size_t)>& make)
      : count_(count), window_(window), make_(make), made_(window) {}

  // A worker's loop: makes blocks until none is left to begin.
  void Work() {
    while (const std::optional<std::size_t> index = Take(/*wait=*/true)) Make(*index);
  }

  // Makes the next block on the calling thread when one may be begun now; false when not.
  bool MakeOne() {
    const std::optional<std::size_t> index = Take(/*wait=*/false);
    if (index) Make(*index);
    return index.has_value();
  }

  // True when Next would not wait.
  bool Ready() {
    std::lock_guard lock(mutex_);
    return NextKnown();
  }

  // The next block in order; nothing when the writing stopped or that block failed.
  std::optional<std::string> Next() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return NextKnown(); });
    if (stopped_ || next_to_write_ >= failed_) return std::nullopt;
    std::optional<std::string> block = std::move(made_[next_to_write_ % window_]);
    made_[next_to_write_ % window_].reset();
    ++next_to_write_;
    lock.unlock();
    room_.notify_all();
    return block;
  }

  // Ends the work: no block is begun after this.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    room_.notify_all();
    ready_.notify_all();
  }

  // Why the block that failed first in order failed, or nothing.
  std::exception_ptr make_error() {
    std::lock_guard lock(mutex_);
    return make_error_;
  }

 private:
  // No block at or past one that failed is begun; those before it are made and written.
  std::size_t Limit() const { return std::min(count_, failed_); }

  bool NextKnown() const {
    return stopped_ || next_to_write_ >= failed_ || made_[next_to_write_ % window_].has_value();
  }

  // The index of the next block to make, when one may be begun: it must fit in the window
  // ahead of the next block to write. With `wait`, waits until one may be or none is left.
  std::optional<std::size_t> Take(bool wait) {
    std::unique_lock lock(mutex_);
    const auto may = [&] { return next_to_make_ < next_to_write_ + window_; };
    if (wait) room_.wait(lock, [&] { return stopped_ || next_to_make_ >= Limit() || may(); });
    if (stopped_ || next_to_make_ >= Limit() || !may()) return std::nullopt;
    return next_to_make_++;
  }

  void Make(std::size_t index) {
    std::string block;
    try {
      block = make_(index);
    } catch (...) {
      {
        std::lock_guard lock(mutex_);
        if (index < failed_) {
          failed_ = index;
          make_error_ = std::current_exception();
        }
      }
      room_.notify_all();
      ready_.notify_all();
      return;
    }
    {
      std::lock_guard lock(mutex_);
      made_[index % window_] = std::move(block);
    }
    ready_.notify_all();
  }

  const std::size_t count_;
  const std::size_t window_;
  const std::function<std::string(std::size_t)>& make_;
  std::mutex mutex_;
  std::condition_variable room_;   // a slot in the window came free, or the work ended
  std::condition_variable ready_;  // a block was made or failed, or the work ended
  std::vector<std::optional<std::string>> made_;  // block i in slot i % window
  std::size_t next_to_make_ = 0;
  std::size_t next_to_write_ = 0;
  std::size_t failed_ = static_cast<std::size_t>(-1);  // the lowest block that failed
  std::exception_ptr make_error_;
  bool stopped_ = false;
};

}  // namespace

unsigned BlockThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

void WriteBlocksInOrder(std::size_t count, unsigned threads,
                        const std::function<std::string(std::size_t index)>& make,
                        const std::function<void(std::string_view block)>& write) {
  threads =
      static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1)));
  if (threads == 1) {
    for (std::size_t index = 0; index < count; ++index) write(make(index));
    return;
  }
  BlockQueue queue(count, 2 * static_cast<std::size_t>(threads), make);
  {
    // The workers are stopped and joined however this scope is left.
    std::vector<std::thread> workers;
    struct Joiner {
      BlockQueue& queue;
      std::vector<std::thread>& workers;
      ~Joiner() {
        queue.Stop();
        for (std::thread& worker : workers) worker.join();
      }
    } joiner{queue, workers};
    for (unsigned i = 1; i < threads; ++i) {
      try {
        workers.emplace_back([&queue] { queue.Work(); });
      } catch (const std::system_error&) {
        break;  // fewer threads do the same work
      }
    }
    for (std::size_t written = 0; written < count; ++written) {
      // The calling thread makes blocks too while the one it waits for is not there yet.
      while (!queue.Ready() && queue.MakeOne()) {
      }
      const std::optional<std::string> block = queue.Next();
      if (!block) break;
      write(*block);  // an exception leaves through the joiner
    }
  }
  if (const std::exception_ptr error = queue.make_error()) std::rethrow_exception(error);
}
