#include "map/draw/svg_map.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <numeric>
#include <regex>

#include "map/draw/colour_scale.h"
#include "testing/memory_input.h"
#include "testing/report_text.h"

namespace {

Report Read(const std::string& text) {
  MemoryInput source(text);
  return ReadReport(source);
}

std::string Svg(const Report& report, const std::vector<std::size_t>& order,
                std::size_t max_cell_files = kMaxCellElementFiles) {
  std::string svg;
  WriteSvgMap(
      report, order, MapOrder::kReport, [&svg](std::string_view text) { svg += text; },
      max_cell_files);
  return svg;
}

std::vector<std::size_t> Identity(std::size_t count) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  return order;
}

std::vector<std::smatch> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::smatch> matches;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it) {
    matches.push_back(*it);
  }
  return matches;
}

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
  std::string compressed;
  for (std::size_t at = 8; at < png.size();) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<std::uint8_t>(png[at + i]);
    if (png.compare(at + 4, 4, "IDAT") == 0) compressed += png.substr(at + 8, length);
    at += 12 + length;
  }
  std::string raw((side + 1) * side, '\0');
  uLongf size = raw.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                       reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
            Z_OK);
  std::vector<std::uint8_t> indices;
  for (std::size_t y = 0; y < side; ++y) {
    indices.insert(indices.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * (side + 1) + 1),
                   raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * (side + 1)));
  }
  return indices;
}

TEST(WriteSvgMap, EachCellAnElementWithItsTooltip) {
  const Report report = Read(MakeReportText({"a.bin", "<b&c>.bin", "d.bin", "e.bin"}, MixedValue));
  const std::string svg = Svg(report, {3, 1, 0, 2});
  const auto cells = Matches(svg,
                             "<path d=\"M(\\d+) (\\d+)h1v1h-1z\" fill=\"(#[0-9a-f]{6})\">"
                             "<title>([^<]*)</title></path>");
  ASSERT_EQ(cells.size(), 3u * 4 * 3);
  EXPECT_EQ(svg.find("<image"), std::string::npos);
  const std::size_t order[] = {3, 1, 0, 2};
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Table table = kTables[k / 12];
    const std::size_t x = std::stoul(cells[k][1]);
    const std::size_t y = std::stoul(cells[k][2]);
    ASSERT_NE(x, y);
    const std::size_t a = std::min(order[x], order[y]);
    const std::size_t b = std::max(order[x], order[y]);
    const std::uint32_t value = MixedValue(table, a, b);
    EXPECT_EQ(cells[k][3], HexColour(ColourOf(value)));
    EXPECT_EQ(cells[k][4],
              FileTag(a + 1) + " " + (a == 1 ? "&lt;b&amp;c&gt;.bin" : report.names[a]) + " and " +
                  FileTag(b + 1) + " " + (b == 1 ? "&lt;b&amp;c&gt;.bin" : report.names[b]) + ", " +
                  std::string(TableWord(table)) + ": " + ShownText(value));
  }
  // The names label the rows and the columns in display order.
  const auto labels = Matches(svg, "text-anchor=\"end\">([^<]*)</text>");
  ASSERT_EQ(labels.size(), 12u);
  EXPECT_EQ(labels[0][1], "e.bin");
  EXPECT_EQ(labels[1][1], "&lt;b&amp;c&gt;.bin");
  EXPECT_EQ(labels[2][1], "a.bin");
  EXPECT_EQ(labels[3][1], "d.bin");
}

TEST(WriteSvgMap, PastTheLimitEachMapIsAPngOfTheLevels) {
  const std::size_t count = 9;
  const Report report = Read(MakeReportText(NumberedNames(count), MixedValue));
  std::vector<std::size_t> order = Identity(count);
  std::reverse(order.begin(), order.end());
  std::swap(order[2], order[6]);
  EXPECT_EQ(Matches(Svg(report, order, count), "<image ").size(), 0u);
  const std::string svg = Svg(report, order, count - 1);
  EXPECT_EQ(svg.find("<title>"), std::string::npos);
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
        EXPECT_EQ(indices[y * count + x], LevelOf(value))
            << TableWord(table) << " " << x << " " << y;
      }
    }
  }
}

TEST(WriteSvgMap, RasterMapsOfSeveralStripsComeWholeAndInOrder) {
  // Enough files for a map's rows to be made in more than one strip, on as many threads as
  // there are cores, and joined in order.
  const std::size_t count = 2100;
  const Report report = Read(MakeReportText(NumberedNames(count), MixedValue));
  std::vector<std::size_t> order = Identity(count);
  std::reverse(order.begin(), order.end());
  for (std::size_t i = 0; i + 7 < count; i += 7) std::swap(order[i], order[i + 3]);
  const std::string svg = Svg(report, order);
  // The images' data (too long for std::regex).
  std::vector<std::string> images;
  const std::string start = "xlink:href=\"data:image/png;base64,";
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

TEST(WriteSvgMap, TagsWhereNamesDoNotFit) {
  const std::size_t count = 300;
  const Report report = Read(MakeReportText(NumberedNames(count), MixedValue));
  const std::string svg = Svg(report, Identity(count));
  const auto labels = Matches(svg, "text-anchor=\"end\">([^<]*)</text>");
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
  EXPECT_EQ(frames[0][2], "600");
}

TEST(WriteSvgMap, ReportsWithoutPairs) {
  for (const std::size_t count : {0, 1}) {
    const Report report = Read(MakeReportText(NumberedNames(count), MixedValue));
    const std::string svg = Svg(report, Identity(count));
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    EXPECT_EQ(svg.find("<title>"), std::string::npos);
    EXPECT_EQ(Matches(svg, "class=\"frame\"").size(), 3u);
  }
}

}  // namespace
