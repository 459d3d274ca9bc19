#include "report/ordered_writer.h"

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/io_error.h"
#include "testing/string_output.h"

namespace {

// Chunk i's text, with a pause that varies by chunk so that threads finish out of order.
void SlowChunk(std::size_t chunk, unsigned /*worker*/, std::string& text) {
  std::this_thread::sleep_for(std::chrono::microseconds((chunk * 7919) % 300));
  text = "<" + std::to_string(chunk) + ">";
}

std::string Expected(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "<" + std::to_string(i) + ">";
  return text;
}

// Keeps what is written until write number `fail_at` (from 0), which fails as a full disk does.
class FailingAfter : public OutputStream {
 public:
  explicit FailingAfter(int fail_at) : fail_at_(fail_at) {}
  void Write(std::string_view bytes) override {
    if (writes_++ == fail_at_) throw EInOutError(kDiskFull);
    text.append(bytes);
  }
  void Flush() override {}
  std::string text;

 private:
  int fail_at_;
  int writes_ = 0;
};

// Starts `allowed` threads, then fails as a system out of threads (or of memory) does.
ThreadStarter StartingOnly(int allowed, bool out_of_memory = false) {
  return [=, started = std::make_shared<int>(0)](std::function<void()> work) {
    if ((*started)++ >= allowed) {
      if (out_of_memory) throw std::bad_alloc();
      throw std::system_error(EAGAIN, std::generic_category());
    }
    return std::thread(std::move(work));
  };
}

}  // namespace

TEST(OrderedWriter, WritesEveryChunkInOrderOnAnyNumberOfThreads) {
  for (unsigned threads : {1U, 2U, 3U, 8U}) {
    StringOutput out;
    OrderedWriter writer(out, threads);
    EXPECT_EQ(writer.threads(), threads);
    // Each worker makes one chunk at a time, and there are threads() of them.
    std::vector<std::atomic<bool>> busy(threads);
    std::atomic<bool> overlapped{false}, unknown_worker{false};
    const auto produce = [&](std::size_t chunk, unsigned worker, std::string& text) {
      if (worker >= threads) {
        unknown_worker = true;
        return;
      }
      if (busy[worker].exchange(true)) overlapped = true;
      SlowChunk(chunk, worker, text);
      busy[worker] = false;
    };
    // One writer serves several runs, as for the three tables.
    for (std::size_t count : {0, 1, 2, 5, 200}) {
      out.text.clear();
      writer.Write(count, produce);
      EXPECT_EQ(out.text, Expected(count)) << threads << " threads, " << count << " chunks";
    }
    EXPECT_FALSE(overlapped) << threads;
    EXPECT_FALSE(unknown_worker) << threads;
  }
}

TEST(OrderedWriter, GoesOnWithTheThreadsThatStarted) {
  for (bool out_of_memory : {false, true}) {
    for (int allowed : {0, 1, 2}) {
      StringOutput out;
      OrderedWriter writer(out, 4, StartingOnly(allowed, out_of_memory));
      EXPECT_EQ(writer.threads(), static_cast<unsigned>(allowed) + 1);
      writer.Write(100, SlowChunk);
      EXPECT_EQ(out.text, Expected(100)) << allowed << " started, out of memory: " << out_of_memory;
    }
  }
}

TEST(OrderedWriter, AFailedWriteStopsTheRunAndPropagates) {
  for (unsigned threads : {1U, 4U}) {
    FailingAfter out(10);
    OrderedWriter writer(out, threads);
    std::atomic<std::size_t> produced{0};
    const auto produce = [&](std::size_t chunk, unsigned worker, std::string& text) {
      ++produced;
      SlowChunk(chunk, worker, text);
    };
    try {
      writer.Write(1000, produce);
      ADD_FAILURE() << "no failure with " << threads << " threads";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.code(), kDiskFull);
    }
    EXPECT_EQ(out.text, Expected(10)) << threads;
    // Only a window of chunks past the failure is ever produced.
    EXPECT_LT(produced.load(), 100U) << threads;
  }
}

TEST(OrderedWriter, AFailingChunkPropagatesAndNothingAfterItIsWritten) {
  for (unsigned threads : {1U, 4U}) {
    StringOutput out;
    OrderedWriter writer(out, threads);
    const auto produce = [](std::size_t chunk, unsigned worker, std::string& text) {
      if (chunk == 37) throw std::runtime_error("chunk 37");
      SlowChunk(chunk, worker, text);
    };
    EXPECT_THROW(writer.Write(100, produce), std::runtime_error) << threads;
    EXPECT_EQ(out.text, Expected(37).substr(0, out.text.size())) << threads;
    EXPECT_LE(out.text.size(), Expected(37).size()) << threads;
    // The writer serves the next run as if nothing had happened.
    out.text.clear();
    writer.Write(50, SlowChunk);
    EXPECT_EQ(out.text, Expected(50)) << threads;
  }
}

TEST(OrderedWriter, KeepsFewTextsWaitingForASlowStream) {
  // The makers would get far ahead of a slow stream unless the writer held them back. A chunk
  // counts from when it is begun until its text is written.
  class Slow : public OutputStream {
   public:
    explicit Slow(std::atomic<int>& waiting) : waiting_(waiting) {}
    void Write(std::string_view) override {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      --waiting_;
    }
    void Flush() override {}

   private:
    std::atomic<int>& waiting_;
  };
  for (unsigned threads : {2U, 4U}) {
    std::atomic<int> waiting = 0;
    std::atomic<int> most = 0;
    Slow out(waiting);
    OrderedWriter writer(out, threads);
    writer.Write(200, [&](std::size_t chunk, unsigned, std::string& text) {
      const int now = ++waiting;
      int seen = most.load();
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      text = std::to_string(chunk);
    });
    EXPECT_EQ(waiting.load(), 0) << threads;
    EXPECT_LE(most.load(), static_cast<int>(2 * writer.threads() + 2)) << threads << " threads";
  }
}
