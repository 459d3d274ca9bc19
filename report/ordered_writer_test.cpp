#include "report/ordered_writer.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "platform/io_error.h"

namespace {

// Chunk i's text, with a pause that varies by chunk so that threads finish
// out of order.
void SlowChunk(std::size_t chunk, std::string& text) {
  std::this_thread::sleep_for(std::chrono::microseconds((chunk * 7919) % 300));
  text = "<" + std::to_string(chunk) + ">";
}

std::string Expected(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "<" + std::to_string(i) + ">";
  return text;
}

// Keeps what is written until write number `fail_at` (from 0), which fails
// as a full disk does.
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

}  // namespace

TEST(WriteChunksInOrder, WritesEveryChunkInOrderOnAnyNumberOfThreads) {
  for (unsigned threads : {1U, 2U, 3U, 8U}) {
    for (std::size_t count : {0, 1, 2, 5, 200}) {
      StringOutput out;
      WriteChunksInOrder(count, threads, SlowChunk, out);
      EXPECT_EQ(out.text, Expected(count)) << threads << " threads, " << count << " chunks";
    }
  }
}

TEST(WriteChunksInOrder, AFailedWriteStopsTheRunAndPropagates) {
  for (unsigned threads : {1U, 4U}) {
    FailingAfter out(10);
    std::atomic<std::size_t> produced{0};
    const auto produce = [&](std::size_t chunk, std::string& text) {
      ++produced;
      SlowChunk(chunk, text);
    };
    try {
      WriteChunksInOrder(1000, threads, produce, out);
      ADD_FAILURE() << "no failure with " << threads << " threads";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.code(), kDiskFull);
    }
    EXPECT_EQ(out.text, Expected(10)) << threads;
    // Only a window of chunks past the failure is ever produced.
    EXPECT_LT(produced.load(), 100U) << threads;
  }
}

TEST(WriteChunksInOrder, AFailingChunkPropagatesAndNothingAfterItIsWritten) {
  for (unsigned threads : {1U, 4U}) {
    StringOutput out;
    const auto produce = [](std::size_t chunk, std::string& text) {
      if (chunk == 37) throw std::runtime_error("chunk 37");
      SlowChunk(chunk, text);
    };
    EXPECT_THROW(WriteChunksInOrder(100, threads, produce, out), std::runtime_error) << threads;
    EXPECT_EQ(out.text, Expected(37).substr(0, out.text.size())) << threads;
    EXPECT_LE(out.text.size(), Expected(37).size()) << threads;
  }
}
