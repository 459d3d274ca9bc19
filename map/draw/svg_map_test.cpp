/*
 * Tests WriteSvgMap by drawing reports read from text into one string and taking the SVG apart
 * with regexes. The tests check per-cell paths and their tooltips, the palette indices of the
 * embedded PNGs (decoded here from base64 and zlib), the axis labels, the colour bar's ticks, the
 * frames' and dendrogram's data attributes, and the merge paths. Expected values come from
 * MixedValue, ColourOf and LevelOf and from the same merges that were drawn, so each check ties
 * the picture back to the report it was made from.
 */
#include "map/draw/svg_map.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <numeric>
#include <regex>
#include <stdexcept>

#include "map/draw/colour_scale.h"
#include "map/order/cluster_order.h"
#include "map/order/merge_tree.h"
#include "map/read/report_reader.h"
#include "testing/memory_input.h"
#include "testing/report_text.h"

namespace {

// The MemoryInput lives only for this call; the Report comes back by value, so nothing refers to
// the source afterwards.
Report Read(const std::string& text) {
  MemoryInput source(text);
  return ReadReport(source);
}

// The order kind follows from whether merges are given, so a dendrogram is always drawn in cluster
// order; the sink appends each piece, and the result is the pieces joined in the order they were
// written.
std::string Svg(const Report& report, const std::vector<std::size_t>& order,
                std::size_t max_cell_files = kMaxCellElementFiles, ColourRange range = {},
                std::span<const Merge> merges = {}) {
  SvgMapOptions options;
  options.order = order;
  options.order_kind = merges.empty() ? MapOrder::kReport : MapOrder::kCluster;
  options.merges = merges;
  options.range = range;
  options.max_cell_element_files = max_cell_files;
  std::string svg;
  WriteSvgMap(report, options, [&svg](std::string_view text) { svg += text; });
  return svg;
}

// Positions 0 to count - 1, so display order is report order.
std::vector<std::size_t> Identity(std::size_t count) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  return order;
}

// Collects the non-overlapping matches in text order; each smatch points into `text`, so once
// `text` is gone only the count of the results may be used.
std::vector<std::smatch> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::smatch> matches;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it) {
    matches.push_back(*it);
  }
  return matches;
}

// Standard base64: each character adds 6 bits, a byte is emitted whenever 8 or more are pending,
// and the first '=' ends the input, so four characters give three bytes. Bits shifted out of the
// top of the unsigned are dropped, which is harmless because only the lowest pending bits are
// read.
std::string DecodeBase64(const std::string& text) {
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<unsigned>(kAlphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return bytes;
}

// The palette indices of a PNG that PalettePngWriter wrote, row by row.
std::vector<std::uint8_t> Indices(const std::string& png, std::size_t side) {
  // Walks the chunks after the 8-byte signature; each is a 4-byte big-endian length, a 4-byte
  // type, the data and a 4-byte CRC, so the next one starts 12 + length bytes on. All IDAT data,
  // joined, forms one zlib stream.
  std::string compressed;
  for (std::size_t at = 8; at < png.size();) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<std::uint8_t>(png[at + i]);
    if (png.compare(at + 4, 4, "IDAT") == 0) compressed += png.substr(at + 8, length);
    at += 12 + length;
  }
  // A row is one filter byte followed by one byte per pixel; for 9 files that is 10 × 9 = 90
  // bytes.
  std::string raw((side + 1) * side, '\0');
  uLongf size = raw.size();
  // `size` goes in as the buffer's capacity and comes back as the bytes written.
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                       reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
            Z_OK);
  std::vector<std::uint8_t> indices;
  // Skips each row's filter byte and takes the rest as stored, so the rows are read as unfiltered.
  for (std::size_t y = 0; y < side; ++y) {
    indices.insert(indices.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * (side + 1) + 1),
                   raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * (side + 1)));
  }
  return indices;
}

// The whole scale, a part of it, and a range of one step that nearly every value lies outside.
const ColourRange kRanges[] = {{}, {50000, 75000}, {61725, 61726}};

// Four files with names that need escaping, drawn in one display order under each range, with one
// element per off-diagonal cell.
TEST(WriteSvgMap, EachCellAnElementWithItsTooltip) {
  const Report report = Read(MakeReportText({"a.bin", "<b&c>.bin", "d.bin", "e.bin"}, MixedValue));
  for (const ColourRange range : kRanges) {
    SCOPED_TRACE(std::to_string(range.low) + ":" + std::to_string(range.high));
    const std::string svg = Svg(report, {3, 1, 0, 2}, kMaxCellElementFiles, range);
    const auto cells = Matches(svg,
                               "<path d=\"M(\\d+) (\\d+)h1v1h-1z\" fill=\"(#[0-9a-f]{6})\">"
                               "<title>([^<]*)</title></path>");
    // 3 maps × 4 rows × 3 off-diagonal cells = 36; the diagonal gets no element.
    ASSERT_EQ(cells.size(), 3u * 4 * 3);
    EXPECT_EQ(svg.find("<image"), std::string::npos);
    const std::size_t order[] = {3, 1, 0, 2};
    for (std::size_t k = 0; k < cells.size(); ++k) {
      // Cells come map by map, 12 to a map, so k = 13 belongs to the second table.
      const Table table = kTables[k / 12];
      const std::size_t x = std::stoul(cells[k][1]);
      const std::size_t y = std::stoul(cells[k][2]);
      ASSERT_NE(x, y);
      // Values are keyed by the lower and higher report index, so (x, y) and (y, x) show the same
      // value.
      const std::size_t a = std::min(order[x], order[y]);
      const std::size_t b = std::max(order[x], order[y]);
      const std::uint32_t value = MixedValue(table, a, b);
      EXPECT_EQ(cells[k][3], HexColour(ColourOf(value, range)));
      // Tooltips name both files by 1-based tag and escaped name, then the table and the shown
      // value.
      EXPECT_EQ(cells[k][4], FileTag(a + 1) + " " +
                                 (a == 1 ? "&lt;b&amp;c&gt;.bin" : report.names[a]) + " and " +
                                 FileTag(b + 1) + " " +
                                 (b == 1 ? "&lt;b&amp;c&gt;.bin" : report.names[b]) + ", " +
                                 std::string(TableWord(table)) + ": " + ShownText(value));
    }
    // The names label the rows and the columns in display order.
    const auto labels = Matches(svg, "text-anchor=\"end\">([^<]*)</text>");
    ASSERT_EQ(labels.size(), 12u);
    // Display position 0 holds file 3, then 1, 0 and 2, so the labels read e, <b&c>, a, d.
    EXPECT_EQ(labels[0][1], "e.bin");
    EXPECT_EQ(labels[1][1], "&lt;b&amp;c&gt;.bin");
    EXPECT_EQ(labels[2][1], "a.bin");
    EXPECT_EQ(labels[3][1], "d.bin");
  }
}

// Nine files in an order that is neither report order nor its reverse; one below the limit, each
// map becomes a PNG whose pixels are colour levels.
TEST(WriteSvgMap, PastTheLimitEachMapIsAPngOfTheLevels) {
  const std::size_t count = 9;
  const Report report = Read(MakeReportText(NumberedNames(count), MixedValue));
  std::vector<std::size_t> order = Identity(count);
  std::reverse(order.begin(), order.end());
  // Reversed, then positions 2 and 6 swapped, so the order is not a plain reversal.
  std::swap(order[2], order[6]);
  // With the limit equal to the file count, the cells are still elements.
  EXPECT_EQ(Matches(Svg(report, order, count), "<image ").size(), 0u);
  for (const ColourRange range : kRanges) {
    const std::string svg = Svg(report, order, count - 1, range);
    EXPECT_EQ(svg.find("<title>"), std::string::npos);
    // One image per map, in table order, so the table's value indexes them.
    const auto images = Matches(svg, "xlink:href=\"data:image/png;base64,([A-Za-z0-9+/=]+)\"");
    ASSERT_EQ(images.size(), 3u);
    for (const Table table : kTables) {
      const std::vector<std::uint8_t> indices =
          Indices(DecodeBase64(images[static_cast<std::size_t>(table)][1]), count);
      ASSERT_EQ(indices.size(), count * count);
      for (std::size_t y = 0; y < count; ++y) {
        for (std::size_t x = 0; x < count; ++x) {
          if (x == y) continue;  // under the diagonal's squares
          const std::uint32_t value =
              MixedValue(table, std::min(order[x], order[y]), std::max(order[x], order[y]));
          // Pixel (x, y) sits at row y, column x of the decoded rows.
          EXPECT_EQ(indices[y * count + x], LevelOf(value, range))
              << TableWord(table) << " " << x << " " << y << " range " << range.low;
        }
      }
    }
  }
}

// The order is reversed and then shuffled locally, so any strip joined out of place shows up as
// wrong pixels.
TEST(WriteSvgMap, RasterMapsOfSeveralStripsComeWholeAndInOrder) {
  // Enough files for a map's rows to be made in more than one strip, on as many threads as
  // there are cores, and joined in order.
  const std::size_t count = 2100;
  const Report report = Read(MakeReportText(NumberedNames(count), MixedValue));
  std::vector<std::size_t> order = Identity(count);
  std::reverse(order.begin(), order.end());
  // Swapping every seventh position with the one three further on breaks the reversal into an
  // irregular order.
  for (std::size_t i = 0; i + 7 < count; i += 7) std::swap(order[i], order[i + 3]);
  // The default limit of 200 is far below 2100, so all three maps are PNGs.
  const std::string svg = Svg(report, order);
  // The images' data (too long for std::regex).
  std::vector<std::string> images;
  const std::string start = "xlink:href=\"data:image/png;base64,";
  // `at` moves past the prefix, so the next search starts after the current image.
  for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at)) {
    at += start.size();
    images.push_back(svg.substr(at, svg.find('"', at) - at));
  }
  ASSERT_EQ(images.size(), 3u);
  for (const Table table : kTables) {
    const std::vector<std::uint8_t> indices =
        Indices(DecodeBase64(images[static_cast<std::size_t>(table)]), count);
    ASSERT_EQ(indices.size(), count * count);
    for (std::size_t y = 0; y < count; ++y) {
      for (std::size_t x = 0; x < count; ++x) {
        const std::uint32_t value =
            x == y ? 0
                   : MixedValue(table, std::min(order[x], order[y]), std::max(order[x], order[y]));
        ASSERT_EQ(indices[y * count + x], LevelOf(value))
            << TableWord(table) << " " << x << " " << y;
      }
    }
  }
}

// With 300 files the names do not fit, so only tags appear and only some rows are labelled.
TEST(WriteSvgMap, TagsWhereNamesDoNotFit) {
  const std::size_t count = 300;
  const Report report = Read(MakeReportText(NumberedNames(count), MixedValue));
  const std::string svg = Svg(report, Identity(count));
  const auto labels = Matches(svg, "text-anchor=\"end\">([^<]*)</text>");
  // Between 10 and 60 labels per map: thinned out, but some labels remain.
  ASSERT_GT(labels.size(), 3u * 10);
  ASSERT_LT(labels.size(), 3u * 60);
  EXPECT_EQ(labels[0][1], "[  1]");
  EXPECT_EQ(svg.find("f1.bin"), std::string::npos);
  // The frames say where the maps are.
  const auto frames = Matches(svg,
                              "data-map=\"(\\w+)\" data-x=\"\\d+\" data-y=\"\\d+\" "
                              "data-size=\"(\\d+)\" data-files=\"300\"");
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2][1], "overall");
  // A side of 600 for 300 files is 2 user units per file.
  EXPECT_EQ(frames[0][2], "600");
}

// With no pairs there are no tooltips, but all three frames are still drawn and the document is
// closed.
TEST(WriteSvgMap, ReportsWithoutPairs) {
  for (const std::size_t count : {0, 1}) {
    const Report report = Read(MakeReportText(NumberedNames(count), MixedValue));
    const std::string svg = Svg(report, Identity(count));
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    EXPECT_EQ(svg.find("<title>"), std::string::npos);
    EXPECT_EQ(Matches(svg, "class=\"frame\"").size(), 3u);
  }
}

TEST(WriteSvgMap, ColourBarLabelsFollowTheRange) {
  const Report report = Read(MakeReportText(NumberedNames(3), MixedValue));
  const struct {
    ColourRange range;
    std::vector<std::string> labels;  // from the bottom up
  } cases[] = {
      {{}, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
      {{95000, 100000}, {"0.95", "0.96", "0.97", "0.98", "0.99", "1.00"}},
      {{90000, 95000}, {"0.90", "0.91", "0.92", "0.93", "0.94", "0.95"}},
      {{50000, 70000}, {"0.50", "0.54", "0.58", "0.62", "0.66", "0.70"}},
      {{99990, 100000}, {"0.99990", "0.99992", "0.99994", "0.99996", "0.99998", "1.00000"}},
      // Ticks between shown values take the nearest.
      {{12345, 54321}, {"0.12345", "0.20740", "0.29135", "0.37531", "0.45926", "0.54321"}},
  };
  // Six ticks split the range evenly and are shown divided by 100000, with more digits as the
  // range narrows. For 12345 to 54321 the step is 8395.2, so the second tick is 20740.2, shown as
  // 0.20740.
  for (const auto& c : cases) {
    const std::string svg = Svg(report, Identity(3), kMaxCellElementFiles, c.range);
    const auto labels =
        Matches(svg, "<text x=\"\\d+\" y=\"([\\d.]+)\" dy=\"0.35em\">([0-9.]+)</text>");
    ASSERT_EQ(labels.size(), c.labels.size()) << c.labels.back();
    for (std::size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(labels[i][2], c.labels[i]);
      if (i > 0) {
        // SVG y grows downward, so higher values sit at smaller y.
        EXPECT_LT(std::stod(labels[i][1]), std::stod(labels[i - 1][1]));  // upwards
      }
    }
    // The caption says a narrowed range.
    EXPECT_EQ(svg.find("Colours from") != std::string::npos, c.range != ColourRange{})
        << c.labels.back();
  }
}

TEST(WriteSvgMap, DendrogramOfTheMergesBesideTheMaps) {
  // 2, 9 and 250 files; with 250, past the limit, the maps are PNGs while the dendrogram is still
  // paths.
  for (const std::size_t count : {2, 9, 250}) {
    SCOPED_TRACE(std::to_string(count) + " files");
    const Report report = Read(MakeReportText(NumberedNames(count), MixedValue));
    const std::vector<Merge> merges = ClusterMerges(count, report.table(Table::kOverall));
    const std::vector<std::size_t> order = LeafOrder(count, merges);
    const std::string svg = Svg(report, order, kMaxCellElementFiles, {}, merges);
    // The same order without merges draws no dendrogram.
    EXPECT_EQ(Svg(report, order).find("dendrogram"), std::string::npos);  // only when asked
    std::smatch group;
    ASSERT_TRUE(std::regex_search(
        svg, group,
        std::regex("<g id=\"dendrogram\" data-x=\"(\\d+)\" data-y=\"(\\d+)\" "
                   "data-width=\"(\\d+)\" data-height=\"(\\d+)\" data-top=\"([\\d.]+)\"[^>]*>")));
    const double x0 = std::stod(group[1]), y0 = std::stod(group[2]);
    const double width = std::stod(group[3]), height = std::stod(group[4]);
    // The group's content found by hand: a lazy std::regex over it recurses once a character.
    const std::size_t content = static_cast<std::size_t>(group.position(0) + group.length(0));
    const std::string paths = svg.substr(content, svg.find("</g>", content) - content);
    // The heights by their definition: the average distance of each merge's pairs.
    double top = 0;
    for (const Merge& merge : merges) {
      top = std::max(top, static_cast<double>(merge.distance_sum) / merge.pair_count);
    }
    // data-top is shown in the same units as the colour bar, so the raw height is divided by
    // 100000.
    EXPECT_NEAR(std::stod(group[5]), top / 100000, 1e-6);
    // Right of the overall map, left of the colour bar.
    const auto overall = Matches(svg,
                                 "data-map=\"overall\" data-x=\"(\\d+)\" data-y=\"\\d+\" "
                                 "data-size=\"(\\d+)\"");
    ASSERT_EQ(overall.size(), 1u);
    EXPECT_GT(x0, std::stod(overall[0][1]) + std::stod(overall[0][2]));
    const auto bar = Matches(svg, "id=\"colour-bar\" data-x=\"(\\d+)\"");
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_GT(std::stod(bar[0][1]), x0 + width);
    // Each merge a path from its first part to its height, across to its second part and back
    // to that part's height; each part a file at its row's middle or an earlier merge's point.
    struct Point {
      double x, y;
    };
    std::vector<Point> point(count);  // of each cluster, by its lowest file
    const double cell = height / static_cast<double>(count);
    // Each leaf starts at the left edge, in the middle of its display row; points are indexed by
    // file, since a cluster goes by its lowest file.
    for (std::size_t i = 0; i < count; ++i) point[order[i]] = {x0, y0 + (i + 0.5) * cell};
    const auto drawn =
        Matches(paths, "<path d=\"M([\\d.]+) ([\\d.]+)H([\\d.]+)V([\\d.]+)H([\\d.]+)\"/>");
    ASSERT_EQ(drawn.size(), merges.size());
    for (std::size_t k = 0; k < merges.size(); ++k) {
      const Point a = point[merges[k].first];
      const Point b = point[merges[k].second];
      const double h = static_cast<double>(merges[k].distance_sum) / merges[k].pair_count;
      // Heights scale so that `top` reaches the right edge: h = 20000, top = 40000 and width 120
      // give x0 + 60. When top is 0, every merge stays at x0.
      const double x = x0 + (top > 0 ? width * h / top : 0);
      EXPECT_NEAR(std::stod(drawn[k][1]), a.x, 1e-3) << k;
      EXPECT_NEAR(std::stod(drawn[k][2]), a.y, 1e-3) << k;
      EXPECT_NEAR(std::stod(drawn[k][3]), x, 1e-3) << k;
      EXPECT_NEAR(std::stod(drawn[k][4]), b.y, 1e-3) << k;
      EXPECT_NEAR(std::stod(drawn[k][5]), b.x, 1e-3) << k;
      // The merged cluster takes its first part's slot, at its own height and halfway between its
      // parts' rows.
      point[merges[k].first] = {x, (a.y + b.y) / 2};
    }
    // The root stands at the right edge.
    EXPECT_NEAR(point[0].x, x0 + width, 1e-3);
    EXPECT_NE(svg.find("1 \u2212 overall</text>"), std::string::npos);
  }
}

TEST(WriteSvgMap, MergesThatAreNoTreeOfTheReport) {
  const Report report = Read(MakeReportText(NumberedNames(4), MixedValue));
  const std::vector<Merge> cases[] = {
      {{0, 1, 5, 1}, {0, 2, 5, 2}},                // too few
      {{0, 1, 5, 1}, {0, 1, 5, 2}, {0, 2, 5, 3}},  // a cluster that is gone
      {{0, 1, 5, 1}, {2, 3, 5, 1}, {0, 4, 5, 4}},  // a file that is not there
      {{1, 0, 5, 1}, {0, 2, 5, 2}, {0, 3, 5, 3}},  // not by the lowest file
  };
  for (const auto& merges : cases) {
    // Each malformed list must be rejected with std::invalid_argument.
    EXPECT_THROW(Svg(report, Identity(4), kMaxCellElementFiles, {}, merges), std::invalid_argument);
  }
}

}  // namespace
