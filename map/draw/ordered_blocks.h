#pragma once
// Blocks of output made on several threads and written in their order.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Makes blocks 0 to `count` - 1 with `make` and hands each to `write` in that order. `make` runs
// on up to `threads` threads at once (the calling thread included), `write` only on the calling
// thread. Besides the block being written, at most 2 * `threads` blocks are begun and not yet
// written at any time, so memory stays that of a few blocks whatever `count` is. A thread the
// system will not start is done without. An exception from `write` stops the work at once; one
// from `make` for block k (the lowest k, when several fail) reaches the caller once blocks 0 to
// k - 1 are written, the same blocks whatever the threads. Either way the other threads are
// waited for first.
void WriteBlocksInOrder(std::size_t count, unsigned threads,
                        const std::function<std::string(std::size_t index)>& make,
                        const std::function<void(std::string_view block)>& write);

// The threads worth using for such work on this machine: one per core, at least one.
unsigned BlockThreads();
