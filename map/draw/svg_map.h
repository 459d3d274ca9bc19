#pragma once
// The picture of a report: three heat maps side by side, as SVG.

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "map/read/report_reader.h"

// Up to this many files each cell of a map is an SVG element with a tooltip; past it each map
// is one embedded PNG image with a pixel per cell.
inline constexpr std::size_t kMaxCellElementFiles = 200;

// How the files are ordered along the axes, for the caption.
enum class MapOrder { kReport, kCluster };

// Writes the SVG picture of `report` to `sink`, in pieces: the intra, inter and overall maps
// side by side, each the full square of its table (cell (i, j) and (j, i) the value of the
// files at display positions i and j, the diagonal grey), the files along both axes in `order`
// (a permutation of the positions), named where the names fit and tagged otherwise; a colour bar
// with its scale; a caption. Files up to `max_cell_element_files` give a cell element with a
// <title> each, more give an embedded PNG per map. Each map's frame carries its geometry as
// data-map, data-x, data-y, data-size (side in user units) and data-files attributes, and the
// colour bar's group its own as data-x, data-y, data-width, data-height (level 0 at the bottom);
// <desc id="file-order"> lists the files' numbers in display order.
void WriteSvgMap(const Report& report, std::span<const std::size_t> order, MapOrder order_kind,
                 const std::function<void(std::string_view)>& sink,
                 std::size_t max_cell_element_files = kMaxCellElementFiles);
