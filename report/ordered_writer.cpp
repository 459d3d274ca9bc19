#include "report/ordered_writer.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

void WriteChunksInOrder(std::size_t count, unsigned threads, const ChunkProducer& produce,
                        OutputStream& out) {
  struct Slot {
    std::string text;
    bool ready = false;
  };
  const std::size_t window = 2 * std::size_t{threads} + 2;
  std::vector<Slot> slots(window);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;
  std::size_t written = 0;
  bool stop = false;
  std::exception_ptr failure;

  const auto may_take = [&] { return next < count && next < written + window; };
  // Produces the next chunk; called and returning with the lock held.
  const auto take = [&](std::unique_lock<std::mutex>& lock) {
    const std::size_t chunk = next++;
    Slot& slot = slots[chunk % window];
    std::string text = std::move(slot.text);
    lock.unlock();
    try {
      text.clear();
      produce(chunk, text);
    } catch (...) {
      lock.lock();
      if (!failure) failure = std::current_exception();
      stop = true;
      changed.notify_all();
      return;
    }
    lock.lock();
    slot.text = std::move(text);
    slot.ready = true;
    changed.notify_all();
  };
  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stop || next >= count || may_take(); });
      if (stop || next >= count) return;
      take(lock);
    }
  };

  std::vector<std::thread> workers;
  const auto finish = [&] {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers) worker.join();
  };
  try {
    for (unsigned i = 1; i < threads && i < count; ++i) workers.emplace_back(work);
    std::unique_lock lock(mutex);
    while (written < count && !stop) {
      Slot& slot = slots[written % window];
      if (slot.ready) {
        slot.ready = false;
        std::string text = std::move(slot.text);
        lock.unlock();
        out.Write(text);
        lock.lock();
        slot.text = std::move(text);  // its buffer serves a later chunk
        ++written;
        changed.notify_all();
      } else if (may_take()) {
        take(lock);
      } else {
        changed.wait(lock);
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (failure) std::rethrow_exception(failure);
}
