/*
 * Writes a report as one HTML page and hands the text, piece by piece, to a caller's sink.
 * WriteHtmlPage checks the options first, then writes the page head, a JSON settings element, the
 * base64-encoded file names, the JSON merge list, one base64 element per compressed pair block,
 * and the page tail. Small pieces pass through PageOut, which collects them until 64 KiB or more
 * are waiting before calling the sink. Large block elements skip that buffer, but only after it is
 * flushed, so the page keeps its order.
 */
#include "map/html_page.h"

#include <stdexcept>
#include <string>

#include "map/base64.h"
#include "map/page_assets.h"
#include "map/pair_encoding.h"

namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

// Collects small pieces of the page and hands them on in larger ones.
class PageOut {
 public:
  explicit PageOut(const std::function<void(std::string_view)>& sink) : sink_(sink) {}
  PageOut& operator<<(std::string_view text) {
    text_ += text;
    if (text_.size() >= kFlushBytes) Flush();
    return *this;
  }
  PageOut& operator<<(std::uint64_t number) { return *this << std::to_string(number); }
  // Hands on what is collected, then `text` as it is (for the large pieces).
  void WriteDirect(std::string_view text) {
    Flush();
    sink_(text);
  }
  void Flush() {
    if (!text_.empty()) sink_(text_);
    text_.clear();
  }

 private:
  // Held by reference, so the sink passed in must outlive this PageOut.
  const std::function<void(std::string_view)>& sink_;
  std::string text_;
};

void CheckOptions(const Report& report, const HtmlPageOptions& options) {
  if (options.range.low >= options.range.high || options.range.high > kMaxValue) {
    throw std::invalid_argument("the colour range must have low < high <= 1.00000");
  }
  if (!options.clustered) return;
  const std::size_t count = report.count();
  // Clustering joins the files one merge at a time, so it needs one merge fewer than there are
  // files. For example, 5 files need 4 merges. Because of the max, 0 files and 1 file both need 0
  // merges.
  if (options.merges.size() + 1 != std::max<std::size_t>(count, 1)) {
    throw std::invalid_argument("the merges do not fit the report's files");
  }
  for (const Merge& merge : options.merges) {
    // Each merge must name two files with first < second < count, and must cover at least one
    // pair.
    if (merge.first >= merge.second || merge.second >= count || merge.pair_count == 0) {
      throw std::invalid_argument("a merge names files the report does not hold");
    }
  }
}

void WriteSettings(const Report& report, const HtmlPageOptions& options, PageOut& out) {
  out << "<script type=\"application/json\" id=\"page-settings\">{\"files\":"
      << std::uint64_t{report.count()} << ",\"pairs\":" << std::uint64_t{report.pairs()}
      << ",\"blocks\":" << std::uint64_t{PairBlockCount(report.pairs())}
      << ",\"blockPairs\":" << std::uint64_t{kPairBlockPairs}
      << ",\"clustered\":" << (options.clustered ? "true" : "false") << ",\"range\":["
      << std::uint64_t{options.range.low} << "," << std::uint64_t{options.range.high}
      << "],\"palette\":[";
  const auto& scale = ColourScale();
  for (std::size_t level = 0; level < scale.size(); ++level) {
    out << (level == 0 ? "\"" : ",\"") << HexColour(scale[level]) << "\"";
  }
  out << "],\"diagonal\":\"" << HexColour(kDiagonalColour) << "\"}</script>\n";
}

void WriteNames(const Report& report, PageOut& out) {
  out << "<script type=\"application/octet-stream\" id=\"page-names\">";
  Base64Encoder base64([&out](std::string_view text) { out << text; });
  for (const std::string& name : report.names) {
    char length[4];
    // Each name is preceded by its byte length as four bytes, lowest byte first. For example, a
    // 300-byte name gets the bytes 0x2C, 0x01, 0, 0.
    for (int i = 0; i < 4; ++i) length[i] = static_cast<char>((name.size() >> (8 * i)) & 0xff);
    base64.Write(std::string_view(length, 4));
    base64.Write(name);
  }
  base64.Finish();
  out << "</script>\n";
}

void WriteMerges(const HtmlPageOptions& options, PageOut& out) {
  out << "<script type=\"application/json\" id=\"page-merges\">[";
  bool first = true;
  for (const Merge& merge : options.merges) {
    out << (first ? "[" : ",[") << std::uint64_t{merge.first} << "," << std::uint64_t{merge.second}
        << "," << merge.distance_sum << "," << merge.pair_count << "]";
    first = false;
  }
  out << "]</script>\n";
}

}  // namespace

void WriteHtmlPage(const Report& report, const HtmlPageOptions& options,
                   const std::function<void(std::string_view)>& sink) {
  CheckOptions(report, options);
  PageOut out(sink);
  out << kPageHead;
  WriteSettings(report, options, out);
  WriteNames(report, out);
  WriteMerges(options, out);
  // Everything buffered so far reaches the sink before any block element is written.
  out.Flush();
  // Each block compressed and turned into its element on any thread, written in order.
  WriteBlocksInOrder(
      PairBlockCount(report.pairs()), options.threads,
      [&report](std::size_t block) {
        // data-block carries the block index, so each element names the block it holds.
        return "<script type=\"application/octet-stream\" class=\"page-pairs\" data-block=\"" +
               std::to_string(block) + "\">" + Base64(CompressedPairBlock(report, block)) +
               "</script>\n";
      },
      [&out](std::string_view element) { out.WriteDirect(element); });
  out << kPageTail;
  // Hands on the tail and anything else still below the flush threshold.
  out.Flush();
}
