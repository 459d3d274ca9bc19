#include "report/report.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "report/pair_values.h"
#include "report/report_format.h"
#include "report/similarity_table.h"

namespace {

// Fewer pairs than this are not worth a second thread.
constexpr std::size_t kMinThreadedPairs = 4096;

}  // namespace

void WriteReport(const FileList& list, OutputStream& out, OutputStream& err,
                 std::size_t max_kept_pairs) {
  const std::size_t count = list.Count();
  std::string line;
  for (std::size_t position = 0; position < count; ++position) {
    line.clear();
    AppendFileListLine(line, position + 1, list[position].name);
    WriteLine(out, line);
  }
  WriteLine(out, "");
  WriteLine(err, CountLine(count));

  std::vector<TCustomMatrix> files(count);
  for (std::size_t position = 0; position < count; ++position) {
    files[position] = list[position].matrix;
  }
  PairValues values(files, max_kept_pairs);
  const std::size_t pairs = PairsOf(count);
  OrderedWriter writer(out, pairs < kMinThreadedPairs ? 1 : WriterThreads());
  std::vector<RowScratch> scratch(writer.threads());
  for (const Table table : kTables) {
    if (table != Table::kIntra) WriteLine(out, "");
    WriteSimilarityTable(
        TableTitle(table), count,
        [&, table](std::size_t begin, std::size_t end, unsigned worker) {
          return values.Rows(table, begin, end, scratch[worker]);
        },
        writer, out);
  }
  // The finish line says the report is complete, so the report is passed
  // on first: a failure to write it must show instead of the finish line.
  out.Flush();
  WriteLine(err, kFinishLine);
}
