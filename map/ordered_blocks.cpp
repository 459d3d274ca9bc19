#include "map/ordered_blocks.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

class BlockQueue {
 public:
  BlockQueue(std::size_t count, std::size_t window,
             const std::function<std::string(std::size_t)>& make)
      : count_(count), window_(window), make_(make), made_(window) {}

  // Makes blocks until none is left to make or the work stops.
  void Work() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        // A block is taken only while it fits in the window ahead of the next one written.
        room_.wait(lock, [&] {
          return stopped_ || next_to_make_ >= count_ || next_to_make_ < next_to_write_ + window_;
        });
        if (stopped_ || next_to_make_ >= count_) return;
        index = next_to_make_++;
      }
      std::optional<std::string> block;
      try {
        block = make_(index);
      } catch (...) {
        Stop(std::current_exception());
        return;
      }
      {
        std::lock_guard lock(mutex_);
        made_[index % window_] = std::move(block);
      }
      ready_.notify_all();
    }
  }

  // The next block in order, or nothing when the work stopped; waits for it, and makes blocks
  // itself while it waits for none in particular.
  std::optional<std::string> Next() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return stopped_ || made_[next_to_write_ % window_].has_value(); });
    if (stopped_) return std::nullopt;
    std::optional<std::string> block = std::move(made_[next_to_write_ % window_]);
    made_[next_to_write_ % window_].reset();
    ++next_to_write_;
    lock.unlock();
    room_.notify_all();
    return block;
  }

  // Takes the next block to make, when one is free and its slot is empty, and makes it on the
  // calling thread; false when there is none to take.
  bool MakeOne() {
    std::size_t index = 0;
    {
      std::lock_guard lock(mutex_);
      if (stopped_ || next_to_make_ >= count_ || next_to_make_ >= next_to_write_ + window_) {
        return false;
      }
      index = next_to_make_++;
    }
    std::string block = make_(index);
    {
      std::lock_guard lock(mutex_);
      made_[index % window_] = std::move(block);
    }
    ready_.notify_all();
    return true;
  }

  bool Ready() {
    std::lock_guard lock(mutex_);
    return stopped_ || made_[next_to_write_ % window_].has_value();
  }

  void Stop(std::exception_ptr error) {
    {
      std::lock_guard lock(mutex_);
      if (!error_ && error) error_ = error;
      stopped_ = true;
    }
    room_.notify_all();
    ready_.notify_all();
  }

  std::exception_ptr error() {
    std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  const std::size_t count_;
  const std::size_t window_;
  const std::function<std::string(std::size_t)>& make_;
  std::mutex mutex_;
  std::condition_variable room_;   // a slot in the window came free, or the work stopped
  std::condition_variable ready_;  // a block was made, or the work stopped
  std::vector<std::optional<std::string>> made_;  // block i in slot i % window
  std::size_t next_to_make_ = 0;
  std::size_t next_to_write_ = 0;
  bool stopped_ = false;
  std::exception_ptr error_;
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
        queue.Stop(nullptr);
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
      try {
        while (!queue.Ready() && queue.MakeOne()) {
        }
      } catch (...) {
        queue.Stop(std::current_exception());
      }
      const std::optional<std::string> block = queue.Next();
      if (!block) break;
      try {
        write(*block);
      } catch (...) {
        queue.Stop(std::current_exception());
        break;
      }
    }
  }
  if (const std::exception_ptr error = queue.error()) std::rethrow_exception(error);
}
