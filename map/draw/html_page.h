#pragma once
// The page to explore a report: one HTML file that holds everything it shows.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "map/draw/colour_scale.h"
#include "map/order/cluster_order.h"
#include "map/read/report_reader.h"
#include "report/ordered_writer.h"

// How the page shows a report.
struct HtmlPageOptions {
  // The files in cluster order, with the dendrogram beside the maps; `merges` are the report's
  // ClusterMerges, from which the page takes the order and draws the tree.
  bool clustered = false;
  std::span<const Merge> merges;
  // The colour range the page opens with; the reader can change it there.
  ColourRange range;
  // Threads that compress the values.
  unsigned threads = WriterThreads();
};

// Writes the page of `report` to `sink`, in pieces as they are made: the page's own text, then
// its data, then the script that starts it. The data are a settings object of numbers (files,
// pairs, blocks, the shown values' scale and decimals, order, range, the colour scale), the names
// as base64 of their bytes (each after its length as 4 bytes little-endian), the files' tags as
// the report prints them, the merges as numbers, and the values in the blocks of
// CompressedPairBlock, each as base64 in an element of its own. No byte of a name reaches the
// page but inside base64, so no name can end an element or run as script. Memory: a few blocks
// (about 3 MB each) beyond the report. Throws std::invalid_argument for a range that is not
// low < high <= kShownOne or merges that do not fit the report, and what `sink` throws.
void WriteHtmlPage(const Report& report, const HtmlPageOptions& options,
                   const std::function<void(std::string_view)>& sink);
