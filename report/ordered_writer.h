#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/stream.h"

// Makes the text of chunk `chunk` into `text`, which arrives empty.
using ChunkProducer = std::function<void(std::size_t chunk, std::string& text)>;

// Runs `produce` for chunks 0 .. count - 1 on up to `threads` threads, this
// one included, and writes each chunk's text to `out` in chunk order. Only a
// few texts wait at a time, which bounds memory. The first failure, of a
// write or of `produce`, stops the other threads and is rethrown; nothing
// after the failed chunk is written.
void WriteChunksInOrder(std::size_t count, unsigned threads, const ChunkProducer& produce,
                        OutputStream& out);
