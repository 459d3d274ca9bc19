// Feeds any bytes to the report reader, in pieces of a size the input picks, and checks that a
// report it accepts holds what a report holds; then draws it, clustered with its dendrogram, and
// lists its pairs, a file's neighbours, the groups and a table's matrix.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string_view>

#include "map/draw/colour_scale.h"
#include "map/draw/svg_map.h"
#include "map/list/groups.h"
#include "map/list/matrix_text.h"
#include "map/list/near_files.h"
#include "map/list/top_pairs.h"
#include "map/order/cluster_order.h"
#include "map/order/merge_tree.h"
#include "map/read/report_reader.h"
#include "testing/memory_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  MemoryInput source(text, piece);
  Report report;
  try {
    report = ReadReport(source);
  } catch (const ReportError& error) {
    if (error.line() == 0) std::abort();
    return 0;
  }
  for (const Table table : kTables) {
    for (const std::uint32_t value : report.table(table)) {
      if (value > kShownOne) std::abort();
    }
  }
  if (report.line_end != "\r\n" && report.line_end != "\n") std::abort();
  std::size_t lines = 0;
  WriteClosePairs(report, {0, 5}, "\n", [&lines](std::string_view) { ++lines; });
  if (lines != 1 + std::min<std::size_t>(5, report.pairs())) std::abort();
  if (report.count() <= 64) {
    const std::vector<Merge> merges = ClusterMerges(report.count(), report.table(Table::kOverall));
    const std::vector<std::size_t> order = LeafOrder(report.count(), merges);
    SvgMapOptions options;
    options.order = order;
    options.order_kind = MapOrder::kCluster;
    options.merges = merges;
    options.max_cell_element_files = 8;
    std::size_t bytes = 0;
    WriteSvgMap(report, options, [&bytes](std::string_view svg) { bytes += svg.size(); });
    if (bytes == 0) std::abort();
    // The other texts: each line of them ends in its line end.
    std::size_t text_lines = 0;
    const auto count_lines = [&text_lines](std::string_view line) {
      if (!line.ends_with("\n")) std::abort();
      ++text_lines;
    };
    if (report.count() > 0) WriteNearFiles(report, 0, {}, "\n", count_lines);
    WriteGroupLines(report, GroupsOf(report.count(), merges, *ExactDecimal::Parse("0.5")), "\n",
                    count_lines);
    WriteMatrix(report, Table::kInter, order, "\n", count_lines);
    if (text_lines !=
        (report.count() > 0 ? report.count() : 0) + 1 + report.count() + 1 + report.count()) {
      std::abort();
    }
  }
  return 0;
}
