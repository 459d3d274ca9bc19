#include "report/ordered_writer.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

OrderedWriter::OrderedWriter(OutputStream& out, unsigned threads, const ThreadStarter& start)
    : out_(out) {
  // Everything that may throw for want of memory happens before the first helper starts: a
  // constructor that threw after it would leave a running thread behind, which ends the process.
  const unsigned wanted = std::max(threads, 1U);
  helpers_.reserve(wanted - 1);
  slots_.resize(2 * std::size_t{wanted} + 2);
  for (unsigned i = 1; i < wanted; ++i) {
    try {
      helpers_.push_back(start([this, i] { Help(i); }));
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running do the work
    } catch (const std::bad_alloc&) {
      break;  // nor memory for one more
    }
  }
  slots_.resize(2 * std::size_t{this->threads()} + 2);
}

OrderedWriter::~OrderedWriter() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

unsigned WriterThreads() { return std::clamp(std::thread::hardware_concurrency(), 1U, 8U); }

std::thread OrderedWriter::StartThread(std::function<void()> work) {
  return std::thread(std::move(work));
}

void OrderedWriter::Help(unsigned worker) {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return closing_ || MayTake(); });
    if (closing_) return;
    Take(lock, worker);
  }
}

bool OrderedWriter::MayTake() const {
  return produce_ != nullptr && !stopped_ && next_ < count_ && next_ < written_ + slots_.size();
}

void OrderedWriter::Take(std::unique_lock<std::mutex>& lock, unsigned worker) {
  const std::size_t chunk = next_++;
  Slot& slot = slots_[chunk % slots_.size()];
  std::string text = std::move(slot.text);
  const ChunkProducer& produce = *produce_;
  ++busy_;
  lock.unlock();
  std::exception_ptr failure;
  try {
    text.clear();
    produce(chunk, worker, text);
  } catch (...) {
    failure = std::current_exception();
  }
  lock.lock();
  --busy_;
  if (failure) {
    if (!failure_) failure_ = failure;
    stopped_ = true;
  } else {
    slot.text = std::move(text);
    slot.ready = true;
  }
  changed_.notify_all();
}

void OrderedWriter::Write(std::size_t count, const ChunkProducer& produce) {
  std::unique_lock lock(mutex_);
  produce_ = &produce;
  count_ = count;
  next_ = 0;
  written_ = 0;
  stopped_ = false;
  failure_ = nullptr;
  for (Slot& slot : slots_) slot.ready = false;
  changed_.notify_all();
  while (written_ < count_ && !stopped_) {
    Slot& slot = slots_[written_ % slots_.size()];
    if (slot.ready) {
      slot.ready = false;
      std::string text = std::move(slot.text);
      lock.unlock();
      std::exception_ptr failure;
      try {
        out_.Write(text);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure) {
        if (!failure_) failure_ = failure;
        stopped_ = true;
        break;
      }
      slot.text = std::move(text);  // its buffer serves a later chunk
      ++written_;
      changed_.notify_all();
    } else if (MayTake()) {
      Take(lock, 0);
    } else {
      changed_.wait(lock);
    }
  }
  // The producer belongs to the caller: no helper may still be using it on return.
  stopped_ = true;
  changed_.wait(lock, [&] { return busy_ == 0; });
  produce_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}
