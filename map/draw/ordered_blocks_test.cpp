#include "map/draw/ordered_blocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>

namespace {

// Blocks that take a varying while to make, so that later ones are often done first.
std::string SlowBlock(std::size_t index) {
  std::this_thread::sleep_for(std::chrono::microseconds((index * 7919) % 500));
  return "block " + std::to_string(index) + ";";
}

TEST(WriteBlocksInOrder, WritesEveryBlockInOrderWhateverTheThreads) {
  for (const unsigned threads : {1u, 2u, 3u, 8u}) {
    for (const std::size_t count : {0u, 1u, 2u, 57u}) {
      std::string written;
      std::string expected;
      for (std::size_t i = 0; i < count; ++i) expected += SlowBlock(i);
      WriteBlocksInOrder(count, threads, SlowBlock,
                         [&written](std::string_view block) { written += block; });
      EXPECT_EQ(written, expected) << threads << " threads, " << count << " blocks";
    }
  }
}

TEST(WriteBlocksInOrder, KeepsFewBlocksWaiting) {
  // A slow writer: the makers get far ahead unless the window holds them back. A block counts
  // from when it is begun until it is written.
  for (const unsigned threads : {2u, 4u}) {
    std::atomic<int> waiting = 0;
    std::atomic<int> most = 0;
    const std::thread::id writer = std::this_thread::get_id();
    bool written_elsewhere = false;
    WriteBlocksInOrder(
        200, threads,
        [&](std::size_t index) {
          const int now = ++waiting;
          int seen = most.load();
          while (now > seen && !most.compare_exchange_weak(seen, now)) {
          }
          return std::to_string(index);
        },
        [&](std::string_view) {
          written_elsewhere = written_elsewhere || std::this_thread::get_id() != writer;
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          --waiting;
        });
    EXPECT_LE(most.load(), static_cast<int>(2 * threads + 1)) << threads << " threads";
    EXPECT_FALSE(written_elsewhere);
  }
}

TEST(WriteBlocksInOrder, AFailureStopsTheWorkAndReachesTheCaller) {
  for (const unsigned threads : {1u, 2u, 4u}) {
    // Blocks that cannot be made, the later one failing first: those before the first in order
    // are written, none after, and its failure is the one that reaches the caller.
    std::vector<std::size_t> written;
    try {
      WriteBlocksInOrder(
          100, threads,
          [](std::size_t index) {
            if (index == 37) {
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
              throw std::runtime_error("block 37");
            }
            if (index == 38) throw std::runtime_error("block 38");
            return std::to_string(index);
          },
          [&written](std::string_view block) {
            written.push_back(std::stoul(std::string(block)));
          });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "block 37") << threads << " threads";
    }
    ASSERT_EQ(written.size(), 37u) << threads << " threads";
    for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], i);
    // A write that fails: no block is written after it, and the makers stop.
    std::atomic<std::size_t> made = 0;
    std::size_t writes = 0;
    try {
      WriteBlocksInOrder(
          100000, threads,
          [&made](std::size_t index) {
            ++made;
            return std::to_string(index);
          },
          [&writes](std::string_view) {
            if (++writes == 5) throw std::length_error("disk full");
          });
      ADD_FAILURE() << "no exception";
    } catch (const std::length_error& error) {
      EXPECT_STREQ(error.what(), "disk full");
    }
    EXPECT_EQ(writes, 5u);
    EXPECT_LE(made.load(), 5u + 2 * threads);
  }
}

}  // namespace
