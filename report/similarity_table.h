#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/stream.h"
#include "report/ordered_writer.h"
#include "report/table_layout.h"

// The rows of a chunk of a table start at a multiple of this.
inline constexpr std::size_t kTableChunkRows = 8;

// The shown values (see shown_value.h) of the pairs of rows [begin, end), in table order, made on
// the writer's thread `worker` (see ChunkProducer). Called from several threads at once, for
// different rows; what it returns stays valid until the same worker calls it again.
using TableRows = std::function<std::span<const std::uint32_t>(std::size_t begin, std::size_t end,
                                                               unsigned worker)>;

// Writes the table titled `title` for `count` files to `out`, laid out as report_format.h says:
// the title line, the heading line, then a row line for each file but the last. The rows are
// made in chunks (see kTableChunkRows) on the threads of `writer`, which writes them to `out`.
void WriteSimilarityTable(std::string_view title, std::size_t count, const TableRows& rows,
                          OrderedWriter& writer, OutputStream& out);
