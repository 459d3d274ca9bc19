#include "map/list/groups.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "report/report_format.h"

namespace {

// The root of `file`'s set, halving the path on the way.
std::size_t Root(std::vector<std::size_t>& parent, std::size_t file) {
  while (parent[file] != file) {
    parent[file] = parent[parent[file]];
    file = parent[file];
  }
  return file;
}

}  // namespace

std::vector<std::size_t> GroupsOf(std::size_t count, std::span<const Merge> merges,
                                  const ExactDecimal& min_overall) {
  // Average linkage never merges lower than the merges below it, so the merges at or above the
  // value are those below the cut, whatever order they come in.
  std::vector<std::size_t> parent(count);
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  for (const Merge& merge : merges) {
    // The average overall value of the merge's pairs: 1 - distance, in shown units.
    const std::uint64_t overall_sum = merge.pair_count * kShownOne - merge.distance_sum;
    if (!min_overall.AtMostAverage(overall_sum, merge.pair_count)) continue;
    const std::size_t a = Root(parent, merge.first);
    const std::size_t b = Root(parent, merge.second);
    // The root is the lowest-numbered file, so a group is known by it.
    parent[std::max(a, b)] = std::min(a, b);
  }
  std::vector<std::size_t> size(count, 0);
  for (std::size_t file = 0; file < count; ++file) ++size[Root(parent, file)];
  std::vector<std::size_t> roots;
  for (std::size_t file = 0; file < count; ++file) {
    if (parent[file] == file) roots.push_back(file);
  }
  // Roots come by their lowest-numbered files; a stable sort by size keeps that for ties.
  std::stable_sort(roots.begin(), roots.end(),
                   [&size](std::size_t a, std::size_t b) { return size[a] > size[b]; });
  std::vector<std::size_t> number(count, 0);
  for (std::size_t i = 0; i < roots.size(); ++i) number[roots[i]] = i + 1;
  std::vector<std::size_t> groups(count);
  for (std::size_t file = 0; file < count; ++file) groups[file] = number[Root(parent, file)];
  return groups;
}

void WriteGroupLines(const Report& report, std::span<const std::size_t> groups,
                     std::string_view line_end, const std::function<void(std::string_view)>& sink) {
  std::vector<std::size_t> files(groups.size());
  std::iota(files.begin(), files.end(), std::size_t{0});
  std::stable_sort(files.begin(), files.end(),
                   [&groups](std::size_t a, std::size_t b) { return groups[a] < groups[b]; });
  std::string line = "group\ttag\tname";
  line += line_end;
  sink(line);
  for (const std::size_t file : files) {
    line = std::to_string(groups[file]);
    line += '\t';
    AppendFileListLine(line, file + 1, report.names[file]);
    line += line_end;
    sink(line);
  }
}
