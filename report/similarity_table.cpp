#include "report/similarity_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "report/report_format.h"

namespace {

// Bytes of text a chunk of rows should hold: enough to keep a thread busy and the writes large,
// little enough that a few chunks in memory stay small.
constexpr std::size_t kChunkBytes = 64 * 1024;

// The first row of each chunk, and `count - 1` (the end of the rows) last. Chunks start at
// multiples of kTableChunkRows rows and hold about kChunkBytes, or kTableChunkRows rows when those
// are longer.
std::vector<std::size_t> ChunkStarts(std::size_t count) {
  std::vector<std::size_t> starts;
  std::size_t bytes = kChunkBytes;
  for (std::size_t row = 0; row + 1 < count; ++row) {
    if (bytes >= kChunkBytes && row % kTableChunkRows == 0) {
      starts.push_back(row);
      bytes = 0;
    }
    bytes += RowLineSize(count, row);
  }
  starts.push_back(count < 1 ? 0 : count - 1);
  return starts;
}

void WriteHeading(std::string_view title, std::size_t count, OutputStream& out) {
  WriteLine(out, title);
  std::string line;
  AppendHeadingLine(line, count);
  WriteLine(out, line);
}

}  // namespace

void WriteSimilarityTable(std::string_view title, std::size_t count, const TableRows& rows,
                          OrderedWriter& writer, OutputStream& out) {
  WriteHeading(title, count, out);
  const std::vector<std::size_t> starts = ChunkStarts(count);
  writer.Write(starts.size() - 1, [&](std::size_t chunk, unsigned worker, std::string& text) {
    const std::size_t begin = starts[chunk];
    const std::size_t end = starts[chunk + 1];
    const std::span<const std::uint32_t> shown = rows(begin, end, worker);
    std::size_t bytes = 0;
    for (std::size_t row = begin; row < end; ++row) bytes += RowLineSize(count, row);
    text.reserve(bytes);
    std::size_t at = 0;
    for (std::size_t row = begin; row < end; ++row) {
      const std::size_t values = count - row - 1;
      AppendRowStart(text, row);
      const std::size_t start = text.size();
      text.resize(start + values * kShownFieldSize + kLineEnd.size());
      char* const line_end =
          WriteShownValues(text.data() + start, std::span(shown).subspan(at, values));
      std::copy(kLineEnd.begin(), kLineEnd.end(), line_end);
      at += values;
    }
  });
}
