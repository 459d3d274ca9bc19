#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/stream.h"
#include "report/ordered_writer.h"
#include "report/table_layout.h"

// The shown values (see shown_value.h) of the pairs of rows [begin, end), in table order, made on
// the writer's thread `worker` (see ChunkProducer). Called from several threads at once, for
// different rows; what it returns stays valid until the same worker calls it again.
using TableRows = std::function<std::span<const std::uint32_t>(std::size_t begin, std::size_t end,
                                                               unsigned worker)>;

// Writes the table `title` for `count` files to `out`: the title line, a heading line of
// column tags, then row r holding the tag of file r + 1, r + 1 TABs and the values of its
// pairs, each followed by a TAB. The rows are made in chunks (see kTableChunkRows) on the
// threads of `writer`, which writes them to `out`.
void WriteSimilarityTable(std::string_view title, std::size_t count, const TableRows& rows,
                          OrderedWriter& writer, OutputStream& out);
