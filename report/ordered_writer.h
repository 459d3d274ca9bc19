#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/stream.h"

// Makes the text of chunk `chunk` into `text`, which arrives empty, on the writer's thread
// `worker`: 0 is the calling thread, 1 .. threads() - 1 the helpers. No two chunks are made on
// one worker at the same time, so what a worker keeps from chunk to chunk needs no lock.
using ChunkProducer = std::function<void(std::size_t chunk, unsigned worker, std::string& text)>;

// Starts a thread that runs `work`; throws std::system_error when the system will not, or
// std::bad_alloc.
using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

// The threads worth making chunks on this machine: one per core, at least 1 and at most 8.
unsigned WriterThreads();

// Writes texts to a stream in order while several threads make them. The threads and the text
// buffers live as long as the writer, so that consecutive runs reuse them.
class OrderedWriter {
 public:
  // Writes to `out`. Chunks are made by the calling thread and up to `threads - 1` helper
  // threads, as many as `start` can start; when it cannot (it throws std::system_error or
  // std::bad_alloc), the writer goes on with those it has.
  OrderedWriter(OutputStream& out, unsigned threads, const ThreadStarter& start = StartThread);
  ~OrderedWriter();
  OrderedWriter(const OrderedWriter&) = delete;
  OrderedWriter& operator=(const OrderedWriter&) = delete;

  // Runs `produce` for chunks 0 .. count - 1 on the writer's threads and writes each chunk's
  // text in chunk order. Only a few texts wait at a time, which bounds memory. The first
  // failure, of a write or of `produce`, stops the run and is rethrown; nothing after the failed
  // chunk is written. When it returns or throws, no thread runs `produce` any more.
  void Write(std::size_t count, const ChunkProducer& produce);

  // The threads that make chunks, the calling one included.
  unsigned threads() const { return static_cast<unsigned>(helpers_.size()) + 1; }

  // Starts a std::thread.
  static std::thread StartThread(std::function<void()> work);

 private:
  struct Slot {
    std::string text;
    bool ready = false;
  };

  // Runs in helper thread `worker` until the writer goes.
  void Help(unsigned worker);
  // Whether another chunk of the current run may be made now.
  bool MayTake() const;
  // Makes the next chunk on `worker`; called and returning with `lock` held.
  void Take(std::unique_lock<std::mutex>& lock, unsigned worker);

  OutputStream& out_;
  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  // The current run, guarded by mutex_.
  const ChunkProducer* produce_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::size_t written_ = 0;
  std::size_t busy_ = 0;  // helpers inside produce_
  bool stopped_ = false;  // the run failed
  std::exception_ptr failure_;
  bool closing_ = false;  // the writer is going
};
