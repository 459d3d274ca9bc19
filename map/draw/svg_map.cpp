#include "map/draw/svg_map.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "map/draw/base64.h"
#include "map/draw/colour_scale.h"
#include "map/draw/map_strips.h"
#include "map/draw/png_writer.h"
#include "map/draw/xml_text.h"
#include "map/order/merge_tree.h"
#include "report/ordered_writer.h"

namespace {

constexpr int kMargin = 16;
constexpr int kPanelGap = 32;
constexpr int kMapsTop = 56;      // below the title and the maps' headings
constexpr int kTargetSide = 600;  // a map's side in user units, about
constexpr int kMaxCell = 40;
constexpr int kMinNameCell = 10;  // names need cells at least this high
constexpr std::size_t kMaxLabelCharacters = 24;
constexpr int kBarWidth = 16;
constexpr int kBarHeight = kColourLevels;  // one unit a level
constexpr int kDendrogramGap = 10;         // between the overall map and the dendrogram's leaves
constexpr int kDendrogramWidth = 120;      // from the leaves to the root
constexpr std::size_t kFlushBytes = 1 << 20;
// Bytes of a raster map's strip of rows, made and compressed as one piece, at least.
constexpr std::size_t kStripBytes = 4 << 20;
// Strips of a raster map whose files are not in the report's order: each strip reads the rows
// of the table at its files, and in another order these lie all over the table, so a strip
// reads nearly all of it, and fewer, larger strips read it fewer times. Two strips a thread and
// at least this many, which keeps the strips that threads hold at once to about a map's cells.
constexpr std::size_t kMinStripsOutOfOrder = 4;

// What a thread keeps from strip to strip of a raster map.
struct StripScratch {
  MapStrips::Scratch strip;
  std::vector<std::uint8_t> rows;
  RowDeflater deflater;
};

std::string Number(double value) {
  const long whole = static_cast<long>(value);
  if (static_cast<double>(whole) == value) return std::to_string(whole);
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  return text;
}

// Collects the SVG text and hands it to the sink in large pieces.
class SvgOut {
 public:
  explicit SvgOut(const std::function<void(std::string_view)>& sink) : sink_(sink) {
    text_.reserve(kFlushBytes + 4096);
  }
  SvgOut& operator<<(std::string_view text) {
    text_ += text;
    if (text_.size() >= kFlushBytes) Flush();
    return *this;
  }
  SvgOut& operator<<(double value) { return *this << Number(value); }
  void Flush() {
    if (!text_.empty()) sink_(text_);
    text_.clear();
  }

 private:
  const std::function<void(std::string_view)>& sink_;
  std::string text_;
};

class MapPicture {
 public:
  MapPicture(const Report& report, const SvgMapOptions& options, SvgOut& out)
      : report_(report),
        order_(options.order),
        order_kind_(options.order_kind),
        merges_(options.merges),
        range_(options.range),
        count_(report.count()),
        out_(out),
        cells_as_elements_(count_ <= options.max_cell_element_files) {
    cell_ =
        count_ == 0 ? kMaxCell : std::clamp(kTargetSide / static_cast<int>(count_), 1, kMaxCell);
    side_ = static_cast<int>(count_) * cell_;
    names_on_axes_ = cell_ >= kMinNameCell;
    std::size_t widest = 0;
    if (names_on_axes_) {
      label_font_ = std::min(12, cell_ - 2);
      for (const std::string& name : report.names) {
        widest = std::max(widest, std::min(ShownLength(name), kMaxLabelCharacters));
      }
    } else {
      label_font_ = 11;
      static constexpr int kSteps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
      label_step_ = kSteps[0];
      for (const int step : kSteps) {
        label_step_ = step;
        if (step * cell_ >= label_font_ + 3) break;
      }
      widest = count_ == 0 ? 0 : FileTagSize(count_);
    }
    // Monospace characters are about 0.6 em wide.
    label_width_ = static_cast<int>(widest) * (label_font_ * 6 + 9) / 10 + 8;
    panel_width_ = label_width_ + side_;
    map_y_ = kMapsTop + label_width_;
    const int maps_right = kMargin + 3 * panel_width_ + 2 * kPanelGap;
    dendrogram_x_ = maps_right + kDendrogramGap;
    // The dendrogram's labels stand below it, so the caption moves down a line.
    const bool dendrogram = !merges_.empty();
    bar_x_ = (dendrogram ? dendrogram_x_ + kDendrogramWidth + 40 : maps_right) + 24;
    caption_y_ = map_y_ + std::max(side_, kBarHeight) + (dendrogram ? 40 : 28);
  }

  void Write() {
    const std::string caption = Caption();
    const int width = std::max(bar_x_ + kBarWidth + 48 + kMargin,
                               kMargin + static_cast<int>(caption.size()) * 7 + kMargin);
    const int height = caption_y_ + kMargin;
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\""
         << width << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << " " << height
         << "\">\n"
         << "<desc id=\"file-order\">";
    // The files along the axes by their numbers in the report, for readers and tools.
    for (std::size_t i = 0; i < count_; ++i) {
      out_ << (i == 0 ? "" : " ") << std::to_string(order_[i] + 1);
    }
    out_ << "</desc>\n"
         << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
         << "<g font-family=\"sans-serif\" fill=\"#222222\">\n<text x=\"" << kMargin
         << "\" y=\"24\" font-size=\"15\">Similarities of " << std::to_string(count_)
         << (count_ == 1 ? " file" : " files") << "</text>\n";
    for (const Table table : kTables) {
      out_ << "<text x=\"" << MapX(table) + side_ / 2.0 << "\" y=\"46\" font-size=\"13\" "
           << "font-weight=\"bold\" text-anchor=\"middle\">" << TableWord(table) << "</text>\n";
    }
    out_ << "<text x=\"" << kMargin << "\" y=\"" << caption_y_ << "\" font-size=\"12\">" << caption
         << "</text>\n</g>\n";
    for (const Table table : kTables) WriteMap(table);
    if (!merges_.empty()) WriteDendrogram();
    WriteColourBar();
    out_ << "</svg>\n";
  }

 private:
  int MapX(Table table) const {
    return kMargin + static_cast<int>(table) * (panel_width_ + kPanelGap) + label_width_;
  }

  std::string Caption() const {
    if (count_ == 0) return "The report lists no files.";
    std::string caption =
        "Cell: the similarity of its row's file and its column's file; grey: a file with "
        "itself. Order: ";
    caption += order_kind_ == MapOrder::kCluster ? "average-linkage clustering on 1 \u2212 overall."
                                                 : "as numbered in the report.";
    if (range_ != ColourRange{}) {
      caption += " Colours from " + ShownText(range_.low) + " to " + ShownText(range_.high) +
                 "; values outside take the end colours.";
    }
    return caption;
  }

  void WriteMap(Table table) {
    const int x = MapX(table);
    out_ << "<g id=\"" << TableWord(table) << "-map\">\n";
    WriteLabels(x);
    if (count_ > 0) {
      if (cells_as_elements_) {
        WriteCellElements(table, x);
      } else {
        WriteRaster(table, x);
      }
      // The diagonal: one square a file, drawn over the cells.
      out_ << "<path fill=\"" << HexColour(kDiagonalColour) << "\" transform=\"translate(" << x
           << " " << map_y_ << ") scale(" << cell_ << ")\" shape-rendering=\"crispEdges\" d=\"M0 "
           << "0h1v1h-1z";
      for (std::size_t i = 1; i < count_; ++i) out_ << "m1 1h1v1h-1z";
      out_ << "\"/>\n";
    }
    out_ << "<rect class=\"frame\" data-map=\"" << TableWord(table) << "\" data-x=\"" << x
         << "\" data-y=\"" << map_y_ << "\" data-size=\"" << side_ << "\" data-files=\""
         << std::to_string(count_) << "\" x=\"" << x - 0.5 << "\" y=\"" << map_y_ - 0.5
         << "\" width=\"" << side_ + 1 << "\" height=\"" << side_ + 1
         << "\" fill=\"none\" stroke=\"#444444\" stroke-width=\"1\"/>\n</g>\n";
  }

  // The files' names (or tags) left of the rows and above the columns, reading upwards.
  void WriteLabels(int x) {
    out_ << "<g font-family=\"monospace\" font-size=\"" << label_font_
         << "\" fill=\"#222222\" xml:space=\"preserve\">\n";
    for (std::size_t i = 0; i < count_; ++i) {
      if (!names_on_axes_ && i % static_cast<std::size_t>(label_step_) != 0) continue;
      const std::size_t file = order_[i];
      const std::string& name = report_.names[file];
      std::string label;
      if (names_on_axes_) {
        label = ShortenedText(name, kMaxLabelCharacters);
        if (ShownLength(name) > kMaxLabelCharacters) {
          label = "<title>" + XmlText(name) + "</title>" + label;
        }
      } else {
        label = FileTag(file + 1);
      }
      const double middle = static_cast<double>(i) * cell_ + cell_ / 2.0;
      out_ << "<text x=\"" << x - 4 << "\" y=\"" << map_y_ + middle
           << "\" dy=\"0.35em\" text-anchor=\"end\">" << label << "</text>\n"
           << "<text transform=\"translate(" << x + middle << " " << map_y_ - 4
           << ") rotate(-90)\" dy=\"0.35em\">" << label << "</text>\n";
    }
    out_ << "</g>\n";
  }

  // Each cell a square with a tooltip: both files and the value as the report prints it.
  void WriteCellElements(Table table, int x) {
    std::vector<std::string> files(count_);
    for (std::size_t file = 0; file < count_; ++file) {
      files[file] = FileTag(file + 1) + " " + XmlText(report_.names[file]);
    }
    const std::string tail = ", " + std::string(TableWord(table)) + ": ";
    out_ << "<g transform=\"translate(" << x << " " << map_y_ << ") scale(" << cell_
         << ")\" shape-rendering=\"crispEdges\">\n";
    std::string cell;
    for (std::size_t i = 0; i < count_; ++i) {
      for (std::size_t j = 0; j < count_; ++j) {
        if (i == j) continue;
        const std::size_t a = std::min(order_[i], order_[j]);
        const std::size_t b = std::max(order_[i], order_[j]);
        const std::uint32_t value = report_.Value(table, a, b);
        cell = "<path d=\"M" + std::to_string(j) + " " + std::to_string(i) + "h1v1h-1z\" fill=\"" +
               HexColour(ColourOf(value, range_)) + "\"><title>" + files[a] + " and " + files[b] +
               tail + ShownText(value) + "</title></path>\n";
        out_ << cell;
      }
    }
    out_ << "</g>\n";
  }

  // The map as a PNG with a pixel a cell, indices into the colour scale, shown unsmoothed. Its
  // rows are made and compressed a strip at a time on every core, and written in order.
  void WriteRaster(Table table, int x) {
    out_ << "<image x=\"" << x << "\" y=\"" << map_y_ << "\" width=\"" << side_ << "\" height=\""
         << side_
         << "\" preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" "
            "style=\"image-rendering:pixelated\" xlink:href=\"data:image/png;base64,";
    Base64Encoder base64([this](std::string_view text) { out_ << text; });
    const auto size = static_cast<std::uint32_t>(count_);
    PalettePngWriter png(size, size, ColourScale(),
                         [&base64](std::string_view bytes) { base64.Write(bytes); });
    const unsigned cores = WriterThreads();
    std::size_t strip_rows = std::max<std::size_t>(1, kStripBytes / (count_ + 1));
    if (!std::is_sorted(order_.begin(), order_.end())) {
      const std::size_t strips =
          std::max<std::size_t>(kMinStripsOutOfOrder, 2 * std::size_t{cores});
      strip_rows = std::max(strip_rows, (count_ + strips - 1) / strips);
    }
    const MapStrips strips(report_.table(table), order_, strip_rows, range_);
    std::vector<RawRows> raw(strips.strips());
    // The compressed strips reach the PNG in order through the writer.
    class Runs : public OutputStream {
     public:
      Runs(PalettePngWriter& png, const std::vector<RawRows>& raw) : png_(png), raw_(raw) {}
      void Write(std::string_view deflated) override { png_.Write(deflated, raw_[next_++]); }
      void Flush() override {}

     private:
      PalettePngWriter& png_;
      const std::vector<RawRows>& raw_;
      std::size_t next_ = 0;
    } runs(png, raw);
    const auto threads = static_cast<unsigned>(std::min<std::size_t>(strips.strips(), cores));
    OrderedWriter writer(runs, threads);
    std::vector<StripScratch> scratch(writer.threads());
    writer.Write(strips.strips(), [&](std::size_t strip, unsigned worker, std::string& deflated) {
      StripScratch& mine = scratch[worker];
      strips.Fill(strip, mine.strip, mine.rows);
      raw[strip] = mine.deflater.Deflate(mine.rows, deflated);
    });
    png.Finish();
    base64.Finish();
    out_ << "\"/>\n";
  }

  // The tree of the merges right of the overall map: the leaves at the rows' middles, each merge
  // at its height on 1 - overall, the root's at the right edge; an axis of heights below.
  void WriteDendrogram() {
    const std::vector<MergeChildren> tree = MergeTreeOf(count_, merges_);
    std::vector<double> heights(merges_.size());
    double top = 0;
    for (std::size_t k = 0; k < merges_.size(); ++k) {
      heights[k] =
          static_cast<double>(merges_[k].distance_sum) / static_cast<double>(merges_[k].pair_count);
      top = std::max(top, heights[k]);
    }
    const double scale = top > 0 ? kDendrogramWidth / top : 0;
    // Each node's point: a file's at its row, a merge's at its height, between its parts.
    std::vector<double> x(count_ + merges_.size(), dendrogram_x_);
    std::vector<double> y(count_ + merges_.size());
    for (std::size_t i = 0; i < count_; ++i) {
      y[order_[i]] = map_y_ + (static_cast<double>(i) + 0.5) * cell_;
    }
    out_ << "<g id=\"dendrogram\" data-x=\"" << dendrogram_x_ << "\" data-y=\"" << map_y_
         << "\" data-width=\"" << kDendrogramWidth << "\" data-height=\"" << side_
         << "\" data-top=\"" << top / kShownOne << "\" fill=\"none\" stroke=\"#444444\" "
         << "stroke-width=\"" << (cell_ >= 4 ? 1 : 0.5) << "\">\n";
    for (std::size_t k = 0; k < tree.size(); ++k) {
      const std::size_t node = count_ + k;
      const MergeChildren& parts = tree[k];
      x[node] = dendrogram_x_ + heights[k] * scale;
      y[node] = (y[parts.first] + y[parts.second]) / 2;
      out_ << "<path d=\"M" << x[parts.first] << " " << y[parts.first] << "H" << x[node] << "V"
           << y[parts.second] << "H" << x[parts.second] << "\"/>\n";
    }
    out_ << "</g>\n";
    // The axis: ticks a round step apart, at most five, labelled with the step's decimals.
    static constexpr struct {
      std::uint32_t step;  // in shown units
      std::size_t decimals;
    } kSteps[] = {{100, 3},  {200, 3},   {500, 3},   {1000, 2},  {2000, 2},
                  {5000, 2}, {10000, 1}, {20000, 1}, {50000, 1}, {100000, 0}};
    auto tick = kSteps[0];
    for (const auto& candidate : kSteps) {
      tick = candidate;
      if (top / candidate.step <= 4) break;
    }
    const int axis_y = map_y_ + side_ + 4;
    out_ << "<g font-family=\"sans-serif\" font-size=\"11\" fill=\"#222222\">\n"
         << "<text x=\"" << dendrogram_x_ << "\" y=\"" << map_y_ - 8
         << "\">1 \u2212 overall</text>\n"
         << "<path d=\"M" << dendrogram_x_ << " " << axis_y << "h" << kDendrogramWidth
         << "\" stroke=\"#444444\"/>\n";
    for (std::uint32_t value = 0; value <= top; value += tick.step) {
      const double tick_x = dendrogram_x_ + value * scale;
      std::string label = ShownText(value).substr(0, tick.decimals == 0 ? 1 : 2 + tick.decimals);
      out_ << "<path d=\"M" << tick_x << " " << axis_y << "v4\" stroke=\"#444444\"/>"
           << "<text x=\"" << tick_x << "\" y=\"" << axis_y + 15 << "\" text-anchor=\"middle\">"
           << label << "</text>\n";
      if (top == 0) break;
    }
    out_ << "</g>\n";
  }

  // A band a level, level 0 at the bottom, with the range's values beside it.
  void WriteColourBar() {
    const int y = map_y_;
    out_ << "<g id=\"colour-bar\" data-x=\"" << bar_x_ << "\" data-y=\"" << y << "\" data-width=\""
         << kBarWidth << "\" data-height=\"" << kBarHeight
         << "\" shape-rendering=\"crispEdges\">\n";
    const auto& scale = ColourScale();
    for (int level = 0; level < kColourLevels; ++level) {
      out_ << "<rect x=\"" << bar_x_ << "\" y=\"" << y + kBarHeight - 1 - level << "\" width=\""
           << kBarWidth << "\" height=\"1\" fill=\""
           << HexColour(scale[static_cast<std::size_t>(level)]) << "\"/>\n";
    }
    out_ << "<rect x=\"" << bar_x_ - 0.5 << "\" y=\"" << y - 0.5 << "\" width=\"" << kBarWidth + 1
         << "\" height=\"" << kBarHeight + 1 << "\" fill=\"none\" stroke=\"#444444\"/>\n</g>\n"
         << "<g font-family=\"sans-serif\" font-size=\"11\" fill=\"#222222\">\n"
         << "<text x=\"" << bar_x_ << "\" y=\"" << y - 8 << "\">similarity</text>\n";
    // Six ticks from the range's low end to its high end, with as few decimals as show them all
    // exactly (one at least); ticks between shown values are labelled with the nearest.
    constexpr int kTicks = 5;
    const std::uint64_t span = range_.high - range_.low;
    std::size_t decimals = 1;
    for (std::uint64_t unit = 10000; unit > 1; unit /= 10, ++decimals) {
      bool exact = true;
      for (int i = 0; i <= kTicks; ++i) {
        exact = exact && (range_.low * std::uint64_t{kTicks} + span * i) % (kTicks * unit) == 0;
      }
      if (exact) break;
    }
    for (int i = 0; i <= kTicks; ++i) {
      const auto value =
          static_cast<std::uint32_t>(range_.low + (2 * span * i + kTicks) / (2 * kTicks));
      const double tick_y = y + kBarHeight - kBarHeight * i / static_cast<double>(kTicks);
      out_ << "<path d=\"M" << bar_x_ + kBarWidth << " " << tick_y << "h4\" stroke=\"#444444\"/>"
           << "<text x=\"" << bar_x_ + kBarWidth + 7 << "\" y=\"" << tick_y << "\" dy=\"0.35em\">"
           << ShownText(value).substr(0, 2 + decimals) << "</text>\n";
    }
    out_ << "</g>\n";
  }

  const Report& report_;
  std::span<const std::size_t> order_;
  MapOrder order_kind_;
  std::span<const Merge> merges_;
  ColourRange range_;
  std::size_t count_;
  SvgOut& out_;
  bool cells_as_elements_;
  int cell_ = 0;
  int side_ = 0;
  bool names_on_axes_ = false;
  int label_font_ = 11;
  int label_step_ = 1;
  int label_width_ = 0;
  int panel_width_ = 0;
  int map_y_ = 0;
  int dendrogram_x_ = 0;
  int bar_x_ = 0;
  int caption_y_ = 0;
};

}  // namespace

void WriteSvgMap(const Report& report, const SvgMapOptions& options,
                 const std::function<void(std::string_view)>& sink) {
  const std::size_t count = report.count();
  if (options.order.size() != count)
    throw std::invalid_argument("the order does not fit the report");
  if (!options.merges.empty() && !IsMergeTree(count, options.merges)) {
    throw std::invalid_argument("the merges are not a tree of the report's files");
  }
  SvgOut out(sink);
  MapPicture(report, options, out).Write();
  out.Flush();
}
