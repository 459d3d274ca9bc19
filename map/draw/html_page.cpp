/*
 * Writes the page to explore to a sink, piece by piece. After checking the options, it sends the
 * fixed head, then script elements holding the settings as JSON, the file names in Base64, the
 * tags and the merges. Then comes one Base64 element for each compressed block of pairs, tagged
 * with its number in data-block, and last the fixed tail. The blocks go through an OrderedWriter
 * with the options' thread count.
 */
#include "map/draw/html_page.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "map/draw/base64.h"
#include "map/draw/page_assets.h"
#include "map/draw/pair_encoding.h"
#include "map/order/merge_tree.h"
#include "report/report_format.h"

namespace {

using Sink = std::function<void(std::string_view)>;

std::string Number(std::uint64_t number) { return std::to_string(number); }

void CheckOptions(const Report& report, const HtmlPageOptions& options) {
  if (options.range.low >= options.range.high || options.range.high > kShownOne) {
    throw std::invalid_argument("the colour range must have low < high <= 1.00000");
  }
  // The merges matter only to a clustered page, so they are not checked otherwise.
  if (!options.clustered) return;
  if (!IsMergeTree(report.count(), options.merges)) {
    throw std::invalid_argument("the merges are not a tree of the report's files");
  }
}

void WriteSettings(const Report& report, const HtmlPageOptions& options, const Sink& sink) {
  // Counts and constants go in as JSON numbers, the range in shown units; the palette lists every
  // level's colour, level 0 first.
  std::string text =
      "<script type=\"application/json\" id=\"page-settings\">{\"files\":" +
      Number(report.count()) + ",\"pairs\":" + Number(report.pairs()) +
      ",\"blocks\":" + Number(PairBlockCount(report.pairs())) +
      ",\"blockPairs\":" + Number(kPairBlockPairs) + ",\"shownOne\":" + Number(kShownOne) +
      ",\"shownDecimals\":" + Number(kShownDecimals) +
      ",\"clustered\":" + (options.clustered ? "true" : "false") + ",\"range\":[" +
      Number(options.range.low) + "," + Number(options.range.high) + "],\"palette\":[";
  const auto& scale = ColourScale();
  for (std::size_t level = 0; level < scale.size(); ++level) {
    text += (level == 0 ? "\"" : ",\"") + HexColour(scale[level]) + "\"";
  }
  text += "],\"diagonal\":\"" + HexColour(kDiagonalColour) + "\"}</script>\n";
  sink(text);
}

void WriteNames(const Report& report, const Sink& sink) {
  sink("<script type=\"application/octet-stream\" id=\"page-names\">");
  // One encoder spans all names, so lengths and names form one Base64 text, padded only at its
  // end.
  Base64Encoder base64(sink);
  for (const std::string& name : report.names) {
    char length[4];
    // Each name is preceded by its length in four bytes, low byte first: a 300-byte name gets 2c
    // 01 00 00.
    for (int i = 0; i < 4; ++i) length[i] = static_cast<char>((name.size() >> (8 * i)) & 0xff);
    base64.Write(std::string_view(length, 4));
    base64.Write(name);
  }
  base64.Finish();
  sink("</script>\n");
}

// The files' tags as the report prints them, so that the page never spells one itself.
void WriteTags(const Report& report, const Sink& sink) {
  std::string text = "<script type=\"application/json\" id=\"page-tags\">[";
  for (std::size_t file = 0; file < report.count(); ++file) {
    if (file > 0) text += ',';
    // Tags are numbered from 1.
    text += '"' + FileTag(file + 1) + '"';
  }
  sink(text + "]</script>\n");
}

void WriteMerges(const HtmlPageOptions& options, const Sink& sink) {
  std::string text = "<script type=\"application/json\" id=\"page-merges\">[";
  for (const Merge& merge : options.merges) {
    // Only the first entry follows the opening bracket; each later one follows a "]".
    text += (text.ends_with("[") ? "[" : ",[") + Number(merge.first) + "," + Number(merge.second) +
            "," + Number(merge.distance_sum) + "," + Number(merge.pair_count) + "]";
  }
  sink(text + "]</script>\n");
}

}  // namespace

void WriteHtmlPage(const Report& report, const HtmlPageOptions& options, const Sink& sink) {
  // Runs before the head is sent, so invalid options throw with nothing written.
  CheckOptions(report, options);
  sink(kPageHead);
  WriteSettings(report, options, sink);
  WriteNames(report, sink);
  WriteTags(report, sink);
  WriteMerges(options, sink);
  // Each block compressed and turned into its element on any thread, written in order.
  class SinkStream : public OutputStream {
   public:
    // Holds the sink by reference, so it must not outlive this call; Flush has nothing to pass on.
    explicit SinkStream(const Sink& sink) : sink_(sink) {}
    void Write(std::string_view text) override { sink_(text); }
    void Flush() override {}

   private:
    const Sink& sink_;
  } blocks(sink);
  OrderedWriter writer(blocks, options.threads);
  writer.Write(
      PairBlockCount(report.pairs()), [&report](std::size_t block, unsigned, std::string& text) {
        // Into the writer's own buffer, which it keeps from block to block.
        text += "<script type=\"application/octet-stream\" class=\"page-pairs\" data-block=\"";
        text += Number(block);
        text += "\">";
        // A fresh encoder for each block pads that block on its own, so each element decodes by
        // itself.
        Base64Encoder base64([&text](std::string_view part) { text += part; });
        base64.Write(CompressedPairBlock(report, block));
        base64.Finish();
        text += "</script>\n";
      });
  sink(kPageTail);
}
