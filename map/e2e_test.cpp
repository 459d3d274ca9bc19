// Runs the real pellando-map (under wine or qemu for a cross build) on reports that the real
// pellando writes, renders its pictures with rsvg-convert and looks at the pixels.
#include <png.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "map/draw/colour_scale.h"
#include "report/report_format.h"
#include "testing/report_text.h"
#include "testing/run_tool.h"
#include "testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr bool kWindows = MAP_HOST_WINDOWS;

// The command the programs under test run under (wine, qemu), or none.
std::vector<std::string> Wrapper() {
  std::vector<std::string> words;
  const std::string_view list = MAP_WRAPPER;
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = std::min(list.find('|', start), list.size());
    words.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string WithoutCr(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// A report taken apart the plain way: lines split at CR LF, fields at TAB.
struct PlainReport {
  std::vector<std::string> names;
  std::vector<std::string> tags;
  // values[table][row][k]: the value of file row and file row + 1 + k (positions from 0).
  std::vector<std::vector<std::vector<std::uint32_t>>> values;

  std::uint32_t Value(int table, std::size_t a, std::size_t b) const {
    if (a > b) std::swap(a, b);
    return values[static_cast<std::size_t>(table)][a][b - a - 1];
  }
};

PlainReport Parse(const std::string& text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(std::string_view(text).substr(start, end - start));
    start = end + 2;
  }
  PlainReport report;
  std::size_t at = 0;
  for (; !lines[at].empty(); ++at) {
    const std::size_t tab = lines[at].find('\t');
    report.tags.emplace_back(lines[at].substr(0, tab));
    report.names.emplace_back(lines[at].substr(tab + 1));
  }
  const std::size_t count = report.names.size();
  report.values.resize(3);
  for (int table = 0; table < 3; ++table) {
    at += 3;  // the empty line, the title, the heading
    for (std::size_t row = 0; row + 1 < count; ++row, ++at) {
      std::vector<std::uint32_t> row_values;
      std::string_view line = lines[at];
      for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
        const std::string_view field = line.substr(0, tab);
        if (field.size() == 7 && field[1] == '.') {
          row_values.push_back(static_cast<std::uint32_t>(
              std::stoul(std::string(field.substr(0, 1)) + std::string(field.substr(2)))));
        }
        line.remove_prefix(tab + 1);
      }
      report.values[static_cast<std::size_t>(table)].push_back(row_values);
    }
  }
  return report;
}

// The line end of the text outputs on the host the program runs on.
const std::string kEol = kWindows ? "\r\n" : "\n";

// True when shown value `value` (as "d.ddddd") is at least the decimal `text` (as "d.ddd...",
// or "0" or "1"): both written with as many decimals, then compared as text.
bool AtLeast(std::uint32_t value, std::string text) {
  std::string shown = ShownText(value);
  if (text.find('.') == std::string::npos) text += ".";
  while (shown.size() < text.size()) shown += "0";
  while (text.size() < shown.size()) text += "0";
  return shown >= text;
}

struct Pair {
  std::size_t a, b;  // positions, a < b
  std::uint32_t overall;
};

// Every pair, sorted by overall value, ties in table order.
std::vector<Pair> PairsByValue(const PlainReport& report) {
  std::vector<Pair> pairs;
  for (std::size_t a = 0; a < report.names.size(); ++a) {
    for (std::size_t b = a + 1; b < report.names.size(); ++b) {
      pairs.push_back({a, b, report.Value(2, a, b)});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& x, const Pair& y) { return x.overall > y.overall; });
  return pairs;
}

// The pairs' list by its definition: at most k of every pair by value, of at least `min`.
std::string BruteForcePairs(const PlainReport& report, const std::vector<Pair>& by_value,
                            std::size_t k, const std::string& min = "0") {
  std::string text = "overall\tintra\tinter\ttag_a\tname_a\ttag_b\tname_b" + kEol;
  std::size_t listed = 0;
  for (const Pair& p : by_value) {
    if (listed == k || !AtLeast(p.overall, min)) break;
    ++listed;
    text += ShownText(p.overall) + "\t" + ShownText(report.Value(0, p.a, p.b)) + "\t" +
            ShownText(report.Value(1, p.a, p.b)) + "\t" + report.tags[p.a] + "\t" +
            report.names[p.a] + "\t" + report.tags[p.b] + "\t" + report.names[p.b] + kEol;
  }
  return text;
}

std::string BruteForceTop(const PlainReport& report, std::size_t k) {
  return BruteForcePairs(report, PairsByValue(report), k);
}

// The files near file `file` by their definition: every other file by its overall value with
// it, ties by file number, at most k, of at least `min`.
std::string BruteForceNear(const PlainReport& report, std::size_t file, std::size_t k,
                           const std::string& min = "0") {
  std::vector<std::size_t> others;
  for (std::size_t other = 0; other < report.names.size(); ++other) {
    if (other != file) others.push_back(other);
  }
  std::stable_sort(others.begin(), others.end(), [&](std::size_t x, std::size_t y) {
    return report.Value(2, file, x) > report.Value(2, file, y);
  });
  std::string text = "overall\tintra\tinter\ttag\tname" + kEol;
  for (std::size_t i = 0; i < std::min(k, others.size()); ++i) {
    const std::size_t other = others[i];
    if (!AtLeast(report.Value(2, file, other), min)) break;
    text += ShownText(report.Value(2, file, other)) + "\t" +
            ShownText(report.Value(0, file, other)) + "\t" +
            ShownText(report.Value(1, file, other)) + "\t" + report.tags[other] + "\t" +
            report.names[other] + kEol;
  }
  return text;
}

// The square of table `table` with its files in `order`.
std::string BruteForceMatrix(const PlainReport& report, int table,
                             const std::vector<std::size_t>& order) {
  std::string text;
  for (const std::size_t file : order) text += "\t" + report.names[file];
  text += kEol;
  for (const std::size_t row : order) {
    text += report.names[row];
    for (const std::size_t column : order) {
      text += "\t" + (row == column ? std::string("1.00000")
                                    : ShownText(report.Value(table, row, column)));
    }
    text += kEol;
  }
  return text;
}

// Average linkage by its definition: merge the two clusters whose pairs have the highest average
// overall value, again and again. Where two such merges tie and share a cluster, the order
// decides what follows; `ambiguous_below` is the first such average (in shown units, as
// sum / pairs), under which the groups depend on how ties are broken.
struct SlowClustering {
  struct Step {
    std::uint64_t sum, pairs;  // the merge's average overall value: sum / pairs
    std::size_t kept, gone;    // the clusters' indices in `clusters` at that time
  };
  std::vector<Step> steps;
  std::uint64_t ambiguous_sum = 0, ambiguous_pairs = 0;  // 0 / 0: none

  explicit SlowClustering(const PlainReport& report) {
    const std::size_t count = report.names.size();
    // sums[a][b]: the sum of the overall values between clusters a and b.
    std::vector<std::vector<std::uint64_t>> sums(count, std::vector<std::uint64_t>(count));
    for (std::size_t a = 0; a < count; ++a) {
      for (std::size_t b = 0; b < count; ++b) sums[a][b] = a == b ? 0 : report.Value(2, a, b);
    }
    std::vector<std::uint64_t> size(count, 1);
    std::vector<bool> active(count, true);
    for (std::size_t step = 0; step + 1 < count; ++step) {
      std::uint64_t best_sum = 0, best_pairs = 0;
      std::size_t best_a = 0, best_b = 0;
      std::vector<std::pair<std::size_t, std::size_t>> ties;
      for (std::size_t a = 0; a < count; ++a) {
        if (!active[a]) continue;
        for (std::size_t b = a + 1; b < count; ++b) {
          if (!active[b]) continue;
          const std::uint64_t pairs = size[a] * size[b];
          const std::uint64_t left = sums[a][b] * best_pairs;
          const std::uint64_t right = best_sum * pairs;
          if (best_pairs == 0 || left > right) {
            best_sum = sums[a][b], best_pairs = pairs, best_a = a, best_b = b;
            ties.assign(1, {a, b});
          } else if (left == right) {
            ties.emplace_back(a, b);
          }
        }
      }
      for (std::size_t i = 1; i < ties.size() && ambiguous_pairs == 0; ++i) {
        const auto [c, d] = ties[i];
        if (c == best_a || c == best_b || d == best_a || d == best_b) {
          ambiguous_sum = best_sum, ambiguous_pairs = best_pairs;
        }
      }
      steps.push_back({best_sum, best_pairs, best_a, best_b});
      for (std::size_t c = 0; c < count; ++c) {
        sums[best_a][c] += sums[best_b][c];
        sums[c][best_a] = sums[best_a][c];
      }
      sums[best_a][best_a] = 0;
      size[best_a] += size[best_b];
      active[best_b] = false;
    }
  }

  // True when the groups at `min` do not depend on how ties are broken: `min` lies above the
  // first average at which they matter.
  bool Unambiguous(const std::string& min) const {
    if (ambiguous_pairs == 0) return true;
    // min > sum / pairs / 10^5: compare min with the average's decimals, long-hand.
    std::string average = std::to_string(ambiguous_sum / ambiguous_pairs / 100000) + ".";
    std::uint64_t remainder = ambiguous_sum % (ambiguous_pairs * 100000);
    for (int i = 0; i < 30; ++i) {
      remainder *= 10;
      average += static_cast<char>('0' + remainder / (ambiguous_pairs * 100000));
      remainder %= ambiguous_pairs * 100000;
    }
    std::string value = min.find('.') == std::string::npos ? min + "." : min;
    while (value.size() < average.size()) value += "0";
    return value > average;
  }

  // The clusters of files joined at an average of at least `min` (the merges come in falling
  // averages), each a list of positions.
  std::vector<std::vector<std::size_t>> Clusters(std::size_t count, const std::string& min) const {
    std::vector<std::vector<std::size_t>> clusters(count);
    for (std::size_t i = 0; i < count; ++i) clusters[i] = {i};
    for (const Step& step : steps) {
      if (!AverageAtLeast(step.sum, step.pairs, min)) break;
      auto& kept = clusters[step.kept];
      kept.insert(kept.end(), clusters[step.gone].begin(), clusters[step.gone].end());
      clusters[step.gone].clear();
    }
    std::erase_if(clusters, [](const auto& cluster) { return cluster.empty(); });
    return clusters;
  }

  // sum / pairs / 10^5 >= min, by writing the average's decimals out far enough.
  static bool AverageAtLeast(std::uint64_t sum, std::uint64_t pairs, const std::string& min) {
    std::string average = std::to_string(sum / pairs / 100000) + ".";
    std::uint64_t remainder = sum % (pairs * 100000);
    std::string value = min.find('.') == std::string::npos ? min + "." : min;
    const std::size_t decimals = value.size() - value.find('.') - 1;
    for (std::size_t i = 0; i < decimals; ++i) {
      remainder *= 10;
      average += static_cast<char>('0' + remainder / (pairs * 100000));
      remainder %= pairs * 100000;
    }
    while (value.size() < average.size()) value += "0";
    // Equal digits as far as min goes: at least min.
    return average >= value;
  }
};

// A picture rendered to RGBA pixels.
struct Image {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<std::uint8_t> pixels;

  Rgb At(double x, double y) const {
    const auto col = static_cast<unsigned>(x);
    const auto row = static_cast<unsigned>(y);
    EXPECT_LT(col, width);
    EXPECT_LT(row, height);
    const std::uint8_t* p =
        &pixels[(std::min(row, height - 1) * width + std::min(col, width - 1)) * 4];
    return {p[0], p[1], p[2]};
  }
};

Image ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  Image image;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path << ": " << png.message;
    return image;
  }
  png.format = PNG_FORMAT_RGBA;
  image.width = png.width;
  image.height = png.height;
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << "cannot decode " << path << ": " << png.message;
  }
  return image;
}

int Distance(Rgb a, Rgb b) {
  return std::max(
      {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

std::string Hex(Rgb c) { return HexColour(c); }

// Where a map and the colour bar are in the SVG's user units, from their data attributes.
struct Geometry {
  struct Map {
    double x, y, size;
  };
  std::vector<Map> maps;  // intra, inter, overall
  double bar_x = 0, bar_y = 0, bar_width = 0, bar_height = 0;
  std::vector<std::size_t> order;  // positions (from 0) in display order
};

Geometry ReadGeometry(const std::string& svg) {
  Geometry geometry;
  const std::regex frame(
      "data-map=\"(\\w+)\" data-x=\"(\\d+)\" data-y=\"(\\d+)\" "
      "data-size=\"(\\d+)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), frame); it != std::sregex_iterator();
       ++it) {
    geometry.maps.push_back({std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  }
  std::smatch bar;
  if (std::regex_search(svg, bar,
                        std::regex("id=\"colour-bar\" data-x=\"(\\d+)\" data-y=\"(\\d+)\" "
                                   "data-width=\"(\\d+)\" data-height=\"(\\d+)\""))) {
    geometry.bar_x = std::stod(bar[1]);
    geometry.bar_y = std::stod(bar[2]);
    geometry.bar_width = std::stod(bar[3]);
    geometry.bar_height = std::stod(bar[4]);
  }
  // Found by hand: std::regex recurses once a character over a long list of numbers.
  const std::string_view order_tag = "<desc id=\"file-order\">";
  if (const std::size_t start = svg.find(order_tag); start != std::string::npos) {
    const std::size_t first = start + order_tag.size();
    std::istringstream numbers(svg.substr(first, svg.find("</desc>", first) - first));
    for (std::size_t number; numbers >> number;) geometry.order.push_back(number - 1);
  }
  EXPECT_EQ(geometry.maps.size(), 3u);
  return geometry;
}

class MapEndToEnd : public testing::Test {
 protected:
  // Runs pellando-map in the test's folder; `stdin_file` (in that folder) becomes its standard
  // input.
  RunResult Map(const std::vector<std::string>& args, RunOptions options = {},
                const std::string& stdin_file = "") {
    if (options.cwd.empty()) options.cwd = dir.path();
    std::vector<std::string> wrapper = options.wrapper;
    if (!stdin_file.empty()) {
      wrapper.insert(wrapper.end(), {"/bin/sh", "-c", "exec \"$@\" < " + stdin_file, "sh"});
    }
    for (const std::string& word : Wrapper()) wrapper.push_back(word);
    options.wrapper = wrapper;
    options.timeout_seconds = std::max(options.timeout_seconds, 300);
    RunResult result = RunTool(MAP_BINARY, args, options);
    EXPECT_FALSE(result.timed_out) << "the run hung";
    EXPECT_EQ(result.signal, 0) << "the run crashed";
    return result;
  }

  // pellando's report of the files in `folder` (relative to the test's), written to `report`.
  void MakeReport(const std::string& folder, const std::string& report) {
    RunOptions options;
    options.cwd = dir / folder;
    options.stdout_path = dir / report;
    options.wrapper = Wrapper();
    options.timeout_seconds = 600;
    const RunResult result = RunTool(PELLANDO_BINARY, {"*.bin"}, options);
    ASSERT_EQ(result.status, 0) << result.err;
  }

  // `count` matrix files m00000.bin ... in `folder`, each one of `groups` base matrices with a
  // little noise (files i and j share a base when i % groups == j % groups): up to `noise` added
  // to each byte, or when `spread`, up to 4 to 67 by file, so that values within a group spread
  // wide and seldom tie.
  void MakeFiles(const std::string& folder, std::size_t count, std::size_t groups,
                 bool spread = false) {
    std::mt19937 random(static_cast<unsigned>(count * 31 + groups));
    std::vector<std::string> bases(groups, std::string(128, '\0'));
    for (auto& base : bases) {
      // Low enough that the noise never wraps a byte around.
      for (auto& byte : base) byte = static_cast<char>(random() % (spread ? 188 : 252));
    }
    for (std::size_t i = 0; i < count; ++i) {
      std::string bytes = bases[i % groups];
      const unsigned noise = spread ? 4 + static_cast<unsigned>(i * 37 % 64) : 4;
      for (auto& byte : bytes) byte = static_cast<char>(byte + random() % noise);
      char name[32];
      std::snprintf(name, sizeof name, "/m%05zu.bin", i);
      dir.Write(folder + name, bytes);
    }
  }

  // Renders `svg` at `zoom` and returns the pixels.
  Image Render(const std::string& svg, int zoom) {
    const std::string png = dir / (svg + ".png");
    const RunResult result =
        RunTool(RSVG_CONVERT, {"-z", std::to_string(zoom), "-o", png, dir / svg});
    EXPECT_EQ(result.status, 0) << result.err;
    return ReadPng(png);
  }

  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Checks the rendered maps of `report` against its values: each cell's centre in the colour
  // of its value (by the scale, and by the picture's own colour bar at that value), the square
  // mirrored, the diagonal grey. Returns the colour of every cell of the overall map.
  std::vector<std::vector<Rgb>> CheckCells(const PlainReport& report, const std::string& svg,
                                           int zoom, ColourRange range = {}) {
    const Geometry geometry = ReadGeometry(ReadFile(dir / svg));
    const std::size_t count = report.names.size();
    EXPECT_EQ(geometry.order.size(), count);
    const Image image = Render(svg, zoom);
    // rsvg-convert smooths embedded images; even at a pixel's centre a neighbour of a far
    // colour shows a little (up to 2 of 255 seen), so raster cells get a slack of a level.
    const int slack = ReadFile(dir / svg).find("<image") == std::string::npos ? 1 : 4;
    std::vector<std::vector<Rgb>> overall(count, std::vector<Rgb>(count));
    int wrong = 0;
    for (int table = 0; table < 3; ++table) {
      const Geometry::Map& map = geometry.maps[static_cast<std::size_t>(table)];
      const double cell = map.size / static_cast<double>(count);
      auto centre = [&](std::size_t column, std::size_t row) {
        return image.At((map.x + (static_cast<double>(column) + 0.5) * cell) * zoom,
                        (map.y + (static_cast<double>(row) + 0.5) * cell) * zoom);
      };
      for (std::size_t row = 0; row < count && wrong < 5; ++row) {
        for (std::size_t column = 0; column < count && wrong < 5; ++column) {
          const Rgb seen = centre(column, row);
          if (table == 2) overall[row][column] = seen;
          if (row == column) {
            if (Distance(seen, kDiagonalColour) > 1) {
              ADD_FAILURE() << "diagonal " << row << ": " << Hex(seen), ++wrong;
            }
            continue;
          }
          const std::uint32_t value =
              report.Value(table, geometry.order[row], geometry.order[column]);
          // The bar spans the range, its low end at the bottom.
          const double fraction = std::clamp(
              (static_cast<double>(value) - range.low) / (range.high - range.low), 0.0, 1.0);
          const double bar_y = geometry.bar_y + std::clamp(geometry.bar_height * (1 - fraction),
                                                           0.5, geometry.bar_height - 0.5);
          const Rgb bar = image.At((geometry.bar_x + geometry.bar_width / 2) * zoom, bar_y * zoom);
          const Rgb mirror = centre(row, column);
          if (Distance(seen, ColourOf(value, range)) > slack || Distance(seen, bar) > 6 ||
              Distance(seen, mirror) > slack) {
            ADD_FAILURE() << "table " << table << " cell " << row << "," << column << " value "
                          << value << ": " << Hex(seen) << ", scale " << Hex(ColourOf(value, range))
                          << ", bar " << Hex(bar) << ", mirror " << Hex(mirror);
            ++wrong;
          }
        }
      }
    }
    return overall;
  }

  TempDir dir;
};

// Where two outputs first differ, by line, for a message that does not print megabytes.
std::string FirstDifference(const std::string& seen, const std::string& expected) {
  std::size_t at = 0;
  while (at < seen.size() && at < expected.size() && seen[at] == expected[at]) ++at;
  const std::size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = line_start == std::string::npos ? 0 : line_start + 1;
  const auto line = [from](const std::string& text) {
    return "\"" + text.substr(from, std::min<std::size_t>(text.find('\n', from) - from, 200)) +
           "\"";
  };
  return "line " + std::to_string(std::count(expected.begin(), expected.begin() + from, '\n') + 1) +
         " (" + std::to_string(seen.size()) + " bytes, expected " +
         std::to_string(expected.size()) + "): " + line(seen) + ", expected " + line(expected);
}

// The lines of --groups for `clusters` (each a list of positions): numbered by size, the largest
// first, ties by lowest file; by group, then by file.
std::string GroupLines(const PlainReport& report, std::vector<std::vector<std::size_t>> clusters) {
  for (auto& cluster : clusters) std::sort(cluster.begin(), cluster.end());
  std::stable_sort(clusters.begin(), clusters.end(), [](const auto& x, const auto& y) {
    return x.size() != y.size() ? x.size() > y.size() : x[0] < y[0];
  });
  std::string text = "group\ttag\tname" + kEol;
  for (std::size_t g = 0; g < clusters.size(); ++g) {
    for (const std::size_t file : clusters[g]) {
      text += std::to_string(g + 1) + "\t" + report.tags[file] + "\t" + report.names[file] + kEol;
    }
  }
  return text;
}

// Reports of many sizes that pellando writes parse, and every text output gives what its
// definition gives, computed the plain way from the same report.
TEST_F(MapEndToEnd, RoundTripOfPellandoReports) {
  for (const std::size_t count : {1, 2, 3, 300, 2048}) {
    SCOPED_TRACE(std::to_string(count) + " files");
    const std::string folder = "n" + std::to_string(count);
    const std::size_t families = 8;
    MakeFiles(folder, count, families, true);
    MakeReport(folder, "report.txt");
    const PlainReport plain = Parse(ReadFile(dir / "report.txt"));
    ASSERT_EQ(plain.names.size(), count);
    const std::size_t pairs = count * (count - 1) / 2;
    const std::vector<Pair> by_value = PairsByValue(plain);
    const auto expect = [&](std::vector<std::string> args, const std::string& expected) {
      args.insert(args.begin(), "report.txt");
      std::string words;
      for (const std::string& arg : args) words += " " + arg;
      const RunResult run = Map(args);
      EXPECT_EQ(run.status, 0) << words << ": " << run.err;
      EXPECT_EQ(run.err, "") << words;
      EXPECT_TRUE(run.out == expected) << words << ": " << FirstDifference(run.out, expected);
    };

    // Each run checks what it can at once, since every run reads the whole report (slowly under
    // emulation). The picture, clustered, with the 50 closest pairs; its order is the
    // clustering's, for the matrix in that order.
    const RunResult picture =
        Map({"report.txt", "-o", "map.svg", "--order", "cluster", "--top", "50"});
    EXPECT_EQ(picture.status, 0) << picture.err;
    EXPECT_EQ(picture.err, "");
    EXPECT_TRUE(picture.out == BruteForcePairs(plain, by_value, 50))
        << FirstDifference(picture.out, BruteForcePairs(plain, by_value, 50));
    const std::string svg = ReadFile(dir / "map.svg");
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"map.svg", folder, "report.txt"}));
    const std::vector<std::size_t> cluster_order = ReadGeometry(svg).order;
    ASSERT_EQ(cluster_order.size(), count);
    EXPECT_EQ(svg.find("id=\"dendrogram\"") != std::string::npos, count > 1);

    // Pairs of at least a value: every pair where they are few; that of the 3,000th pair (with
    // the pairs that tie with it); a millionth above it, the first 10; only copies.
    if (pairs <= 50000) expect({"--min", "0"}, BruteForcePairs(plain, by_value, pairs, "0"));
    if (pairs > 0) {
      const std::string shown = ShownText(by_value[std::min<std::size_t>(pairs, 3000) - 1].overall);
      expect({"--min", shown}, BruteForcePairs(plain, by_value, pairs, shown));
      expect({"--min", shown + "000001", "--top", "10"},
             BruteForcePairs(plain, by_value, 10, shown + "000001"));
    }
    expect({"--min", "0.99999999999999999999"},
           BruteForcePairs(plain, by_value, pairs, "0.99999999999999999999"));
    // The files near the first: all of them; near the last: the 3 closest at least as near as
    // its fifth.
    expect({"--near", plain.names[0]}, BruteForceNear(plain, 0, count));
    std::vector<std::uint32_t> near;
    for (std::size_t other = 0; other + 1 < count; ++other) {
      near.push_back(plain.Value(2, count - 1, other));
    }
    std::sort(near.rbegin(), near.rend());
    const std::string near_min =
        near.empty() ? "0.5" : ShownText(near[std::min<std::size_t>(near.size(), 5) - 1]);
    expect({"--near", plain.names[count - 1], "--top", "3", "--min", near_min},
           BruteForceNear(plain, count - 1, 3, near_min));
    // The matrix: overall in cluster order; the other two in report order where they are small.
    std::vector<std::size_t> report_order(count);
    std::iota(report_order.begin(), report_order.end(), std::size_t{0});
    expect({"--matrix", "overall", "--order", "cluster"},
           BruteForceMatrix(plain, 2, cluster_order));
    if (count <= 300) {
      expect({"--matrix", "intra"}, BruteForceMatrix(plain, 0, report_order));
      expect({"--matrix", "inter"}, BruteForceMatrix(plain, 1, report_order));
    }

    // Groups: one at 0; the families (files i and j share a base when i % 8 == j % 8) just above
    // the highest value across them (below the lowest within one).
    expect({"--groups", "0"}, GroupLines(plain, {report_order}));
    std::uint32_t within = 100000, across = 0;
    for (const Pair& p : by_value) {
      if (p.a % families == p.b % families) {
        within = std::min(within, p.overall);
      } else {
        across = std::max(across, p.overall);
      }
    }
    if (count > families) {
      ASSERT_LT(across, within) << "the families overlap";
      std::vector<std::vector<std::size_t>> family(families);
      for (std::size_t file = 0; file < count; ++file) family[file % families].push_back(file);
      expect({"--groups", ShownText(across) + "0000000001"}, GroupLines(plain, family));
    }
    // Groups the slow way, cut at the averages of merges early, midway and late (written out to
    // 20 decimals: at or just below the average, and just above it), where ties do not decide
    // them.
    if (count <= 300) {
      const SlowClustering slow(plain);
      std::size_t compared = 0;
      for (std::size_t step = 0; step < slow.steps.size();
           step += std::max<std::size_t>(1, slow.steps.size() / 3)) {
        const AverageDecimals around =
            DecimalsOfAverage(slow.steps[step].sum, slow.steps[step].pairs, 20);
        for (const std::string& min : {around.below, around.above}) {
          if (!slow.Unambiguous(min)) continue;
          expect({"--groups", min}, GroupLines(plain, slow.Clusters(count, min)));
          ++compared;
        }
      }
      // The values make ties rare, so every cut is compared.
      EXPECT_GE(compared, std::min<std::size_t>(2 * slow.steps.size(), 6));
    }
    fs::remove_all(dir / folder);
    fs::remove(dir / "map.svg");
  }
}

TEST_F(MapEndToEnd, ExamplesFromStandardInputWithEitherLineEnd) {
  fs::copy(fs::path(MAP_SOURCE_DIR) / "examples", dir / "examples");
  MakeReport("examples", "report.txt");
  const std::string crlf = ReadFile(dir / "report.txt");
  dir.Write("lf.txt", WithoutCr(crlf));
  // The text's line ends are the host's, whichever the report has.
  const std::string expected = BruteForceTop(Parse(crlf), 21);
  EXPECT_EQ(Map({"--top", "21"}, {}, "report.txt").out, expected);
  EXPECT_EQ(Map({"--top=100", "-"}, {}, "lf.txt").out, expected);
  // The picture on standard output is the picture in a file.
  const RunResult to_stdout = Map({"-o", "-"}, {}, "lf.txt");
  EXPECT_EQ(to_stdout.status, 0);
  EXPECT_EQ(Map({"report.txt", "-o", "map.svg"}).status, 0);
  EXPECT_EQ(to_stdout.out, ReadFile(dir / "map.svg"));
  EXPECT_NE(to_stdout.out.find("<title>[  4] drift-12.bin and [  5] drift-4.bin, inter: "
                               "0.77842</title>"),
            std::string::npos);
}

// The per-cell picture of the examples, in a real renderer, over the whole scale and a narrowed
// range (values below it in the lowest colour, above it in the highest, the bar labelled by it).
TEST_F(MapEndToEnd, CellPictureInARenderer) {
  fs::copy(fs::path(MAP_SOURCE_DIR) / "examples", dir / "examples");
  MakeReport("examples", "report.txt");
  const PlainReport report = Parse(ReadFile(dir / "report.txt"));
  const struct {
    const char* text;
    ColourRange range;
    const char* top_label;
  } ranges[] = {{"0:1", {0, 100000}, "1.0"}, {"0.86:0.99999", {86000, 99999}, "0.99999"}};
  for (const auto& [text, range, top_label] : ranges) {
    for (const char* order : {"report", "cluster"}) {
      SCOPED_TRACE(std::string(order) + " " + text);
      ASSERT_EQ(Map({"report.txt", "-o", "map.svg", "--order", order, "--range", text}).status, 0);
      const std::string svg = ReadFile(dir / "map.svg");
      ASSERT_EQ(svg.find("<image"), std::string::npos);
      EXPECT_NE(svg.find(std::string(">") + top_label + "</text>"), std::string::npos);
      CheckCells(report, "map.svg", 1, range);
    }
  }
}

// The raster picture (past 200 files) under a narrowed range, in a real renderer.
TEST_F(MapEndToEnd, RasterPictureInARendererUnderARange) {
  // 320 files give cells of one unit, which rsvg-convert samples exactly at an odd zoom.
  MakeFiles("files", 320, 3);
  MakeReport("files", "report.txt");
  const PlainReport report = Parse(ReadFile(dir / "report.txt"));
  ASSERT_EQ(Map({"report.txt", "-o", "map.svg", "--order", "cluster", "--range", "0.99:1"}).status,
            0);
  ASSERT_NE(ReadFile(dir / "map.svg").find("<image"), std::string::npos);
  CheckCells(report, "map.svg", 3, {99000, 100000});
}

// Two obvious groups, their files interleaved in the report: clustered, each group is one
// block; in report order the picture is a checkerboard. Both for cell elements and rasters.
TEST_F(MapEndToEnd, ClusteredOrderShowsTheGroupsAsBlocks) {
  // 320 files give cells of one unit, which rsvg-convert samples exactly at an odd zoom.
  for (const std::size_t count : {12, 320}) {
    SCOPED_TRACE(std::to_string(count) + " files");
    const std::string folder = "g" + std::to_string(count);
    MakeFiles(folder, count, 2);
    MakeReport(folder, folder + ".txt");
    const PlainReport report = Parse(ReadFile(dir / (folder + ".txt")));
    for (const char* order : {"cluster", "report"}) {
      SCOPED_TRACE(order);
      const RunResult run = Map({folder + ".txt", "-o", "map.svg", "--order", order});
      ASSERT_EQ(run.status, 0) << run.err;
      const std::string svg = ReadFile(dir / "map.svg");
      EXPECT_EQ(svg.find("<image") != std::string::npos, count > 200);
      const auto overall = CheckCells(report, "map.svg", count > 200 ? 3 : 1);
      // Alike: nearer the top of the scale than its bottom.
      auto alike = [&](std::size_t row, std::size_t column) {
        return Distance(overall[row][column], ColourOf(100000)) <
               Distance(overall[row][column], ColourOf(0));
      };
      // The first row shows the first file's group: in clustered order the first `split`
      // positions, and the rest the other group.
      std::size_t split = 1;
      while (split < count && alike(0, split)) ++split;
      if (std::string(order) == "cluster") {
        EXPECT_EQ(split, count / 2);
        int wrong = 0;
        for (std::size_t row = 0; row < count; ++row) {
          for (std::size_t column = 0; column < count; ++column) {
            if (row != column && alike(row, column) != ((row < split) == (column < split))) {
              ++wrong;
            }
          }
        }
        EXPECT_EQ(wrong, 0);
        if (count <= 200) {
          // The names along the axes follow the order.
          const std::regex label("text-anchor=\"end\">(m\\d+\\.bin)</text>");
          std::vector<std::size_t> numbers;
          for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label);
               it != std::sregex_iterator() && numbers.size() < count; ++it) {
            numbers.push_back(std::stoul((*it)[1].str().substr(1)));
          }
          ASSERT_EQ(numbers.size(), count);
          for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(numbers[i] % 2, i < split ? 0u : 1u);
        }
      } else {
        EXPECT_EQ(split, 1u);  // file 2 is of the other group
        EXPECT_TRUE(alike(0, 2));
      }
    }
  }
}

// A report of the examples with line `line` (from 1) replaced by `text`, or removed when
// `text` is null; CR LF line ends.
std::string Edited(const std::string& report, std::size_t line, const char* text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < report.size();) {
    const std::size_t end = report.find("\r\n", start);
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  if (text == nullptr) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line - 1));
  } else {
    lines[line - 1] = text;
  }
  std::string edited;
  for (const std::string& l : lines) edited += l + "\r\n";
  return edited;
}

TEST_F(MapEndToEnd, MalformedReportsFailWithTheLineAndLeaveNoPicture) {
  fs::copy(fs::path(MAP_SOURCE_DIR) / "examples", dir / "examples");
  MakeReport("examples", "good.txt");
  const std::string good = ReadFile(dir / "good.txt");
  fs::remove_all(dir / "examples");
  // Lines of the examples' report: 1-7 the list, 8 empty, 9 title, 10 heading, 11-16 rows,
  // 17 empty, 18 title, 19 heading, 20-25 rows, 26 empty, 27 title, 28 heading, 29-34 rows.
  const struct {
    std::string name;
    std::string text;
    std::string message;
  } cases[] = {
      {"not a report", "Syntax: Pellando <filemask> [...]\r\n",
       "1: not a pellando report: it should begin with the file list (\"[  1]\", a TAB and a "
       "name) or an empty line"},
      {"tag out of sequence", Edited(good, 3, "[  4]\tchecker.bin"),
       "3: tag out of sequence in the file list: expected [  3], found [  4]"},
      {"row of the wrong length", Edited(good, 23, "[  4]\t\t\t\t0.77842\t"),
       "23: row [  4] of the inter table has 1 values, expected 3"},
      {"value not d.ddddd", Edited(good, 31, "[  3]\t\t\t0.00000\t0.00000\t0.0000\t0.00000\t"),
       "31: row [  3] of the overall table: the value for [  6] is \"0.0000\", not of the form "
       "d.ddddd"},
      {"value above 1",
       Edited(good, 11, "[  1]\t1.00000\t0.00000\t0.86868\t0.98449\t0.00000\t1.99998\t"),
       "11: row [  1] of the intra table: the value for [  7] is 1.99998, above 1.00000"},
      {"truncated table", good.substr(0, good.find("\r\n[  4]", good.find("Overall")) + 2),
       "32: the report is cut off: the row of [  4] in the overall table is missing"},
      {"truncated line", good.substr(0, good.size() - 3),
       "34: the report is cut off: its last line has no line end"},
      {"truncated file list", good.substr(0, good.find("[  5]")),
       "5: the report ends in its file list: no empty line and \"Intra matrix similarities:\" "
       "after it"},
      {"missing row", Edited(good, 14, nullptr),
       "14: tag out of sequence in the intra table: expected [  4], found [  5]"},
      {"wrong heading", Edited(good, 19, "\t[  2]\t[  3]\t[  4]\t[  5]\t[  6]\t"),
       "19: the heading line of the inter table should be a TAB, then the tags [  2] to [  7], "
       "each followed by a TAB"},
      {"wrong title", Edited(good, 27, "Overall matrix similarities:"),
       "27: expected the title \"Overall similarities:\""},
      {"no empty line", Edited(good, 17, nullptr),
       "17: expected an empty line after the intra table"},
      {"extra text", good + "7 files to cross-compare:\r\n",
       "35: the report goes on after the overall table"},
      {"empty", "", "1: the report is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("bad.txt", c.text);
    dir.Write("map.svg", "the old picture");
    const RunResult from_file = Map({"bad.txt", "-o", "map.svg", "--top", "3"});
    EXPECT_EQ(from_file.status, 1);
    EXPECT_EQ(from_file.out, "");
    EXPECT_EQ(WithoutCr(from_file.err), "pellando-map: bad.txt:" + c.message + "\n");
    const RunResult from_stdin = Map({"-o", "new.svg"}, {}, "bad.txt");
    EXPECT_EQ(from_stdin.status, 1);
    EXPECT_EQ(WithoutCr(from_stdin.err), "pellando-map: <stdin>:" + c.message + "\n");
    // No new picture, no temporary file, the old picture as it was.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"bad.txt", "good.txt", "map.svg"}));
    EXPECT_EQ(ReadFile(dir / "map.svg"), "the old picture");
  }
}

TEST_F(MapEndToEnd, CommandLineConventions) {
  const std::string empty_report =
      "\r\nIntra matrix similarities:\r\n\t\r\n\r\nInter matrix similarities:\r\n"
      "\t\r\n\r\nOverall similarities:\r\n\t\r\n";
  dir.Write("r.txt", empty_report);
  dir.Write("r.svg", empty_report);  // a report with a picture's name
  const RunResult help = Map({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: pellando-map [OPTION]... [REPORT]\n")) << help.out;
  EXPECT_EQ(help.err, "");
  const RunResult version = Map({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("pellando-map \\d+\\.\\d+\\.\\d+\n")))
      << version.out;
  const std::string try_help = "\nTry 'pellando-map --help'.\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
    std::string out = "";
  } cases[] = {
      {{},
       2,
       "pellando-map: nothing to do: give -o FILE for a picture, or --top, --near, --min, "
       "--groups or --matrix for text" +
           try_help},
      {{"--colour", "r.txt"}, 2, "pellando-map: unknown option \"--colour\"" + try_help},
      {{"--top", "0", "r.txt"},
       2,
       "pellando-map: --top needs a whole number of pairs from 1 up, not \"0\"" + try_help},
      {{"r.txt", "-o"}, 2, "pellando-map: -o needs a value" + try_help},
      {{"r.svg", "-o", "r.svg"}, 2, "pellando-map: the picture would overwrite the report r.svg\n"},
      {{"r.txt", "-o", "map.png"},
       2,
       "pellando-map: -o map.png: the name should end in .svg (a picture) or .html (a page to "
       "explore); for a PNG, save one from the page (its PNG button) or convert the SVG: "
       "rsvg-convert -o map.png map.svg" +
           try_help},
      {{"r.txt", "-o", "map"}, 2, "pellando-map: -o map: the name should end in .svg"},
      {{"r.txt", "-o", "map.svg", "--format", "html"},
       2,
       "pellando-map: --format html does not match -o map.svg" + try_help},
      {{"r.txt", "-o", "-", "--top", "3"},
       2,
       "pellando-map: -o - and --top would both write to standard output" + try_help},
      {{"r.txt", "-o", "m.svg", "--range", "0.9:0.9"},
       2,
       "pellando-map: --range takes LOW:HIGH, two decimals from 0 to 1 with LOW below HIGH, "
       "such as 0.9:1, not \"0.9:0.9\"" +
           try_help},
      {{"r.txt", "--min", "1.5"},
       2,
       "pellando-map: --min takes a decimal from 0 to 1, such as 0.95, not \"1.5\"" + try_help},
      {{"r.txt", "--groups", "0,5"}, 2, "pellando-map: --groups takes a decimal from 0 to 1"},
      {{"r.txt", "--matrix", "all"},
       2,
       "pellando-map: --matrix takes \"intra\", \"inter\" or \"overall\", not \"all\"" + try_help},
      {{"r.txt", "--groups", "0.5", "--near", "a"},
       2,
       "pellando-map: --groups and --near ask for two texts; give one at a time (only --top, "
       "--near and --min go together)" +
           try_help},
      {{"missing.txt", "--top", "1"}, 1, "pellando-map: cannot open missing.txt: "},
      {{".", "--top", "1"}, 1, "pellando-map: cannot "},  // a folder: no open, or no read
      {{"r.txt", "-o", "no/such/folder/map.svg"},
       1,
       "pellando-map: cannot create a file beside no/such/folder/map.svg: "},
      {{"r.txt", "--near", "nothing.bin"},
       1,
       "pellando-map: r.txt holds no file named \"nothing.bin\"\n"},
      {{"r.txt", "-o", "m.html"}, 0, ""},
      {{"r.txt", "--top", "1"},
       0,
       "",
       "overall\tintra\tinter\ttag_a\tname_a\ttag_b\tname_b" + kEol},
      {{"r.txt", "--groups", "0.5"}, 0, "", "group\ttag\tname" + kEol},
      {{"r.txt", "--matrix", "inter"}, 0, "", kEol},
      {{"r.txt", "-o", "empty.svg"}, 0, ""},
  };
  for (const auto& c : cases) {
    const RunResult result = Map(c.args);
    EXPECT_EQ(result.status, c.status) << c.message;
    EXPECT_EQ(WithoutCr(result.err).substr(0, c.message.size()), c.message);
    EXPECT_EQ(result.out, c.out) << c.message;
  }
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"empty.svg", "m.html", "r.svg", "r.txt"}));
  EXPECT_NE(ReadFile(dir / "empty.svg").find("The report lists no files."), std::string::npos);
}

// --near finds a file by its name byte for byte as the report lists it, from a file or from
// standard input; a name it does not hold, or holds twice, fails with status 1.
TEST_F(MapEndToEnd, NearFindsANameByteForByte) {
  const std::vector<std::string> names = {
      "a b.bin", "caf\xc3\xa9 \xe2\x82\xac.bin", "x\ty.bin", "-dash.bin", "twice.bin", "twice.bin"};
  const std::string text = MakeReportText(names, MixedValue);
  dir.Write("r.txt", text);
  const PlainReport plain = Parse(text);
  // Non-ASCII arguments pass through the locale; wine needs a UTF-8 one to keep them.
  RunOptions utf8;
  utf8.locale = "C.UTF-8";
  for (std::size_t file = 0; file < 4; ++file) {
    SCOPED_TRACE(names[file]);
    const RunResult found = Map({"r.txt", "--near=" + names[file]}, utf8);
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, BruteForceNear(plain, file, names.size()));
    const RunResult from_stdin = Map({"--near", names[file], "--top", "2"}, utf8, "r.txt");
    EXPECT_EQ(from_stdin.out, BruteForceNear(plain, file, 2));
  }
  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      {"A B.BIN", "r.txt holds no file named \"A B.BIN\""},
      {"a b.bin ", "r.txt holds no file named \"a b.bin \""},
      {"a", "r.txt holds no file named \"a\""},
      {"x\\ty.bin", "r.txt holds no file named \"x\\ty.bin\""},
      {"x\ty", "r.txt holds no file named \"x\\ty\""},  // a TAB, shown as \t
      {"a\nb\x01", "r.txt holds no file named \"a\\nb\\x01\""},
      {"twice.bin",
       "r.txt lists \"twice.bin\" more than once ([  5] and [  6]), so --near cannot tell which"},
  };
  for (const auto& c : cases) {
    const RunResult run = Map({"r.txt", "--near", c.name});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(WithoutCr(run.err), "pellando-map: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
  }
  const RunResult from_stdin = Map({"--near", "nope"}, {}, "r.txt");
  EXPECT_EQ(from_stdin.status, 1);
  EXPECT_EQ(WithoutCr(from_stdin.err), "pellando-map: <stdin> holds no file named \"nope\"\n");
}

// Outputs that are the report, or each other, by another name or through a redirection: each is
// refused before anything is written, and the report stays as it was.
TEST_F(MapEndToEnd, OutputsThatAreTheReportOrEachOtherAreRefused) {
  fs::copy(fs::path(MAP_SOURCE_DIR) / "examples", dir / "examples");
  MakeReport("examples", "r.txt");
  fs::remove_all(dir / "examples");
  const std::string report = ReadFile(dir / "r.txt");
  // Links with a picture's name, since -o takes only those.
  fs::create_symlink("r.txt", dir / "link.svg");
  fs::create_hard_link(dir / "r.txt", dir / "hard.svg");
  const auto shell = [](const std::string& redirection) {
    return std::vector<std::string>{"/bin/sh", "-c", "exec \"$@\" " + redirection, "sh"};
  };
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> wrapper;
    std::string message;
  } cases[] = {
      {{"-o", "link.svg"}, shell("< r.txt"), "the picture would overwrite the report <stdin>"},
      {{"-o", "link.svg", "r.txt"}, {}, "the picture would overwrite the report r.txt"},
      {{"-o", "hard.svg", "r.txt"}, {}, "the picture would overwrite the report r.txt"},
      {{"-o", "hard.svg", "-"},
       shell("< link.svg"),
       "the picture would overwrite the report <stdin>"},
      {{"--top", "3", "r.txt"},
       shell(">> r.txt"),
       "standard output is the report r.txt: writing to it would change the report"},
      {{"-o", "-"},
       shell("< r.txt >> hard.svg"),
       "standard output is the report <stdin>: writing to it would change the report"},
      {{"-o", "x.svg", "--top", "3", "r.txt"},
       shell("> x.svg"),
       "standard output and x.svg are the same file: the picture would replace what goes to "
       "standard output"},
      {{"--near", "base.bin", "r.txt"},
       shell(">> r.txt"),
       "standard output is the report r.txt: writing to it would change the report"},
      {{"--matrix", "overall"},
       shell("< r.txt >> hard.svg"),
       "standard output is the report <stdin>: writing to it would change the report"},
      {{"-o", "x.svg", "--groups", "0.5", "r.txt"},
       shell("> x.svg"),
       "standard output and x.svg are the same file: the picture would replace what goes to "
       "standard output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    RunOptions options;
    options.wrapper = c.wrapper;
    const RunResult result = Map(c.args, options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(WithoutCr(result.err), "pellando-map: " + c.message + "\n");
    EXPECT_TRUE(ReadFile(dir / "r.txt") == report) << "the report changed";
    EXPECT_TRUE(fs::is_symlink(dir / "link.svg"));
    fs::remove(dir / "x.svg");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"hard.svg", "link.svg", "r.txt"}));
  }
  // Devices are no files to lose: both outputs may go to /dev/null.
  if (kWindows) return;
  RunOptions to_null;
  to_null.stdout_path = "/dev/null";
  EXPECT_EQ(Map({"-o", "/dev/null", "--top", "3", "r.txt"}, to_null).status, 0);
}

// Cases that only a POSIX host has: devices, permissions, signals, resource limits.
class MapEndToEndPosix : public MapEndToEnd {
 protected:
  void SetUp() override {
    fs::copy(fs::path(MAP_SOURCE_DIR) / "examples", dir / "examples");
    MakeReport("examples", "r.txt");
    fs::remove_all(dir / "examples");
  }
};

TEST_F(MapEndToEndPosix, FailedWritesAreReportedAndCleanedUp) {
  const RunResult full = Map({"r.txt", "-o", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "pellando-map: cannot write /dev/full: No space left on device\n");
  RunOptions to_full;
  to_full.stdout_path = "/dev/full";
  EXPECT_EQ(Map({"r.txt", "--top", "3"}, to_full).err,
            "pellando-map: cannot write standard output: No space left on device\n");
  RunOptions closed;
  closed.close_stdout = true;
  const RunResult no_stdout = Map({"r.txt", "-o", "-"}, closed);
  EXPECT_EQ(no_stdout.status, 1);
  EXPECT_EQ(no_stdout.err, "pellando-map: cannot write standard output: Bad file descriptor\n");
  RunOptions broken;
  broken.broken_pipe = true;
  const RunResult gone = Map({"r.txt", "--top", "10"}, broken);
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "pellando-map: cannot write standard output: Broken pipe\n");
  // A file size limit of 4 KiB: the picture (37 KB) cannot be written.
  RunOptions limited;
  limited.wrapper = {"/bin/sh", "-c", "ulimit -f 8; exec \"$@\"", "sh"};
  const RunResult too_big = Map({"r.txt", "-o", "map.svg"}, limited);
  EXPECT_EQ(too_big.status, 1);
  EXPECT_EQ(too_big.err, "pellando-map: cannot write map.svg: File too large\n");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"r.txt"});
}

TEST_F(MapEndToEndPosix, AnUnwritableFolderAsAnUnprivilegedUser) {
  fs::create_directory(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  // A copy of the program in the test's folder, which that user can reach.
  const std::string copy = dir / "bin/pellando-map";
  fs::create_directories(dir / "bin");
  fs::copy_file(MAP_BINARY, copy);
  fs::permissions(copy, fs::perms::all);
  RunOptions nobody;
  nobody.cwd = dir.path();
  if (::geteuid() == 0) {
    nobody.wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  for (const std::string& word : Wrapper()) nobody.wrapper.push_back(word);
  const RunResult result = RunTool(copy, {"r.txt", "-o", "locked/map.svg"}, nobody);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "pellando-map: cannot create a file beside locked/map.svg: Permission denied\n");
  EXPECT_TRUE(fs::is_empty(dir / "locked"));
}

// pellando-map started with `args` in the test's folder, reading its report from a pipe that
// stays open until Finish, so that it waits with its output file open. No core files.
class WaitingMap {
 public:
  WaitingMap(const std::string& folder, const std::vector<std::string>& args) {
    int input[2];
    if (::pipe(input) != 0) throw std::runtime_error("no pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(input[0], 0);
      ::close(input[1]);
      const struct rlimit no_core = {0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      std::vector<std::string> words = Wrapper();
      words.push_back(MAP_BINARY);
      words.insert(words.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(input[0]);
    input_ = input[1];
  }
  ~WaitingMap() { Finish(); }

  void Write(const std::string& bytes) {
    EXPECT_EQ(::write(input_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Kill(int signal_number) { ::kill(pid_, signal_number); }

  // Closes the pipe and waits for the end; returns the wait status.
  int Finish() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (pid_ > 0) ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int status_ = 0;
};

// Every signal whose default ends the program, sent while it waits with its temporary file:
// the program ends by that signal and leaves no file behind.
TEST_F(MapEndToEndPosix, EverySignalThatEndsTheProgramRemovesTheTemporaryFile) {
  const std::string start = ReadFile(dir / "r.txt").substr(0, 300);
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                              SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGABRT};
  // qemu-user keeps real-time signals for itself and numbers the guest's others.
  if (Wrapper().empty()) signals.push_back(SIGRTMIN + 1);
  for (const int signal_number : signals) {
    SCOPED_TRACE(strsignal(signal_number));
    WaitingMap map(dir.path(), {"-o", "map.svg"});
    map.Write(start);
    // The temporary file appears before the report is read.
    for (int i = 0; i < 500 && FolderNames().size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(FolderNames().size(), 2u);
    map.Kill(signal_number);
    const int status = map.Finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"r.txt"});
  }
}

// A signal sent the moment the temporary file appears, again and again: none of the runs leaves
// the file behind (it was left when the file came before the handler that removes it).
TEST_F(MapEndToEndPosix, ASignalAsTheTemporaryFileAppearsLeavesNothing) {
  const int runs = Wrapper().empty() ? 2000 : 100;
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
  int left = 0;
  for (int run = 0; run < runs; ++run) {
    WaitingMap map(dir.path(), {"-o", "map.svg"});
    alignas(struct inotify_event) char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    map.Kill(SIGTERM);
    map.Finish();
    ASSERT_GT(got, 0);
    if (FolderNames().size() != 1) {
      ++left;
      for (const std::string& name : FolderNames()) {
        if (name != "r.txt") fs::remove(dir / name);
      }
    }
  }
  ::close(watch);
  EXPECT_EQ(left, 0) << "of " << runs << " runs";
}

// -o writes where a shell's > would: through links to the file they name, which a dangling link
// creates; a loop of links is an error that changes nothing. A name as long as the system
// allows still has room for the temporary file beside it.
TEST_F(MapEndToEndPosix, OutputNamesAreWrittenAsAShellWouldWriteThem) {
  fs::create_directory(dir / "sub");
  fs::create_symlink("sub/new.svg", dir / "dangling.svg");
  const RunResult dangling = Map({"r.txt", "-o", "dangling.svg"});
  EXPECT_EQ(dangling.status, 0) << dangling.err;
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.svg"));
  EXPECT_TRUE(ReadFile(dir / "sub/new.svg").ends_with("</svg>\n"));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"dangling.svg", "r.txt", "sub"}));

  fs::create_symlink("b.svg", dir / "a.svg");
  fs::create_symlink("a.svg", dir / "b.svg");
  const RunResult loop = Map({"r.txt", "-o", "a.svg"});
  EXPECT_EQ(loop.status, 1);
  EXPECT_EQ(loop.err, "pellando-map: cannot write a.svg: Too many levels of symbolic links\n");
  EXPECT_TRUE(fs::is_symlink(dir / "a.svg"));
  EXPECT_TRUE(fs::is_symlink(dir / "b.svg"));
  EXPECT_EQ(FolderNames(),
            (std::vector<std::string>{"a.svg", "b.svg", "dangling.svg", "r.txt", "sub"}));

  const std::string longest = std::string(251, 'n') + ".svg";  // 255 bytes, as NAME_MAX allows
  const RunResult long_name = Map({"r.txt", "-o", longest});
  EXPECT_EQ(long_name.status, 0) << long_name.err;
  EXPECT_TRUE(ReadFile(dir / longest).ends_with("</svg>\n"));
}

}  // namespace
