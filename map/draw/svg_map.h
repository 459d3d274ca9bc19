#pragma once
// The picture of a report: three heat maps side by side, as SVG.

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "map/draw/colour_scale.h"
#include "map/order/cluster_order.h"
#include "map/read/report.h"

// Up to this many files each cell of a map is an SVG element with a tooltip; past it each map
// is one embedded PNG with a pixel per cell.
inline constexpr std::size_t kMaxCellElementFiles = 200;

// How the files are ordered along the axes, for the caption.
enum class MapOrder { kReport, kCluster };

// How the picture shows a report.
struct SvgMapOptions {
  // The files along the axes, as positions in display order (a permutation of them).
  std::span<const std::size_t> order;
  MapOrder order_kind = MapOrder::kReport;
  // In cluster order, ClusterMerges's merges, drawn as a dendrogram beside the maps; `order` is
  // then their LeafOrder. Empty: no dendrogram.
  std::span<const Merge> merges;
  // The values the colours span.
  ColourRange range;
  // Up to this many files a cell element each, past it a PNG a map.
  std::size_t max_cell_element_files = kMaxCellElementFiles;
};

// Writes the SVG picture of `report` to `sink`, in pieces: the intra, inter and overall maps
// side by side, each the full square of its table (cell (i, j) and (j, i) the value of the
// files at display positions i and j in the colour of its level in `options.range`, the diagonal
// grey), the files along both axes in `options.order`, named where the names fit and tagged
// otherwise; the dendrogram of `options.merges` right of the overall map, its leaves at the rows,
// each merge as far right as its height on 1 - overall (the average distance of its pairs; the
// root at the right edge), with an axis below; a colour bar with the range's values; a caption.
// Files up to `max_cell_element_files` give a cell element with a <title> each, more give an
// embedded PNG per map. Each map's frame carries its geometry as data-map, data-x, data-y,
// data-size (side in user units) and data-files attributes, the colour bar's group its own as
// data-x, data-y, data-width, data-height (level 0 at the bottom), and the dendrogram's group
// (id "dendrogram") data-x (the leaves), data-y, data-width, data-height and data-top (the
// root's height), a <path> a merge in the merges' order, from its first part across to its own
// height, down or up to its second part and back to that part's height; <desc id="file-order">
// lists the files' numbers in display order. Throws std::invalid_argument for merges that are
// not a whole tree of the report's files.
void WriteSvgMap(const Report& report, const SvgMapOptions& options,
                 const std::function<void(std::string_view)>& sink);
