#include "map/read/file_list_reader.h"

#include <algorithm>
#include <string_view>

#include "map/read/line_reader.h"
#include "map/read/report.h"
#include "map/read/report_error.h"
#include "report/report_format.h"

namespace {

// A file list longer than this cannot be one of kMaxReportFiles names.
constexpr std::size_t kMaxListBytes = kMaxReportFiles * (kMaxNameBytes + 16);

std::uint64_t CountLineFeeds(std::string_view text) {
  return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}

// Where the file list ends: the first table's title line after an empty line.
struct ListEnd {
  std::size_t list_bytes = 0;    // the list's lines, up to the empty line
  std::size_t title_end = 0;     // just past the title's line end
  std::uint64_t title_line = 0;  // the title's line number
  bool crlf = true;
};

class FileListParser {
 public:
  explicit FileListParser(InputSource& input) : input_(input) {}

  FileListPart Parse() {
    const ListEnd end = FindEnd();
    FileListPart part;
    part.crlf = end.crlf;
    part.title_line = end.title_line;
    part.names = Names(std::string_view(text_).substr(0, end.list_bytes), end.crlf);
    part.after_title = text_.substr(end.title_end);
    return part;
  }

 private:
  // Reads the input into text_ until the file list's end shows, and finds it.
  ListEnd FindEnd() {
    const std::string_view title = TableTitle(Table::kIntra);
    std::size_t scanned = 0;  // no title starts before this
    bool at_end = false;
    for (;;) {
      if (!at_end) at_end = !ReadMore();
      if (text_.empty()) throw ReportError(1, "the report is empty");
      CheckStart();
      bool waiting = false;  // a title is read but not yet its line end
      for (std::size_t at = text_.find(title, scanned); at != std::string::npos;
           at = text_.find(title, at + 1)) {
        const std::size_t after = at + title.size();
        if (after + 2 > text_.size() && !at_end) {
          scanned = at;
          waiting = true;
          break;
        }
        ListEnd end;
        if (after < text_.size() && text_[after] == '\n') {
          end.crlf = false;
          end.title_end = after + 1;
        } else if (after + 1 < text_.size() && text_[after] == '\r' && text_[after + 1] == '\n') {
          end.title_end = after + 2;
        } else {
          continue;
        }
        // The empty line before the title, at the start or after a line end.
        if (at >= 2 && text_[at - 1] == '\n' && text_[at - 2] == '\r' &&
            (at == 2 || text_[at - 3] == '\n')) {
          end.list_bytes = at - 2;
        } else if (at >= 1 && text_[at - 1] == '\n' && (at == 1 || text_[at - 2] == '\n')) {
          end.list_bytes = at - 1;
        } else {
          continue;
        }
        end.title_line = CountLineFeeds(std::string_view(text_).substr(0, at)) + 1;
        return end;
      }
      if (!waiting && text_.size() >= title.size()) {
        scanned = std::max(scanned, text_.size() - title.size() + 1);
      }
      if (at_end) {
        throw ReportError(CountLineFeeds(text_) + 1,
                          "the report ends in its file list: no empty line and \"" +
                              std::string(title) + "\" after it");
      }
      if (text_.size() > kMaxListBytes) {
        throw ReportError(CountLineFeeds(text_) + 1,
                          "the file list goes on for more than " +
                              std::to_string(kMaxListBytes >> 20) +
                              " MiB without the empty line and the first table after it");
      }
    }
  }

  bool ReadMore() {
    const std::size_t old_size = text_.size();
    text_.resize(old_size + kReadBlock);
    const std::size_t got = input_.Read(text_.data() + old_size, kReadBlock);
    text_.resize(old_size + got);
    return got > 0;
  }

  // Stops at once on input that does not begin as a report: the first file's line or the
  // empty line of a report without files.
  void CheckStart() const {
    static const std::string kFirst = FileTag(1) + "\t";
    const std::string_view text = text_;
    if (text.starts_with("\n") || text.starts_with("\r\n") || text == "\r") return;
    if (std::string_view(kFirst).starts_with(text.substr(0, kFirst.size()))) return;
    throw ReportError(1, "not a pellando report: it should begin with the file list (\"" +
                             FileTag(1) + "\", a TAB and a name) or an empty line");
  }

  // The names of the file list `list` (its lines without the empty line after them).
  static std::vector<std::string> Names(std::string_view list, bool crlf) {
    const std::string_view line_end = crlf ? "\r\n" : "\n";
    std::vector<std::string> names;
    std::uint64_t line_number = 1;
    while (!list.empty()) {
      const std::size_t number = names.size() + 1;
      std::size_t stop = list.find(line_end);
      if (stop == std::string_view::npos) {
        // Only in a CR LF report: the list's last line ends in LF alone.
        throw ReportError(line_number + CountLineFeeds(list) - 1,
                          "this line ends in LF alone, but the report's lines end in CR LF");
      }
      const std::string_view line = list.substr(0, stop);
      if (number > kMaxReportFiles) {
        throw ReportError(line_number, "the report lists more than " +
                                           std::to_string(kMaxReportFiles) +
                                           " files, more than pellando-map reads");
      }
      const std::string tag = FileTag(number);
      if (!line.starts_with(tag + "\t")) {
        if (StartsWithTagShape(line)) {
          throw ReportError(line_number, "tag out of sequence in the file list: expected " + tag +
                                             ", found " + std::string(TagShape(line)));
        }
        throw ReportError(line_number, "expected the file list's line of " + tag +
                                           ": the tag, a TAB and the name; found " + Quoted(line));
      }
      const std::string_view name = line.substr(tag.size() + 1);
      if (name.empty()) throw ReportError(line_number, "file " + tag + " has no name");
      // A name may hold a LF, but not one that the next file's line follows: that is a line
      // without its CR.
      const std::size_t next = name.find("\n" + FileTag(number + 1) + "\t");
      if (next != std::string_view::npos) {
        throw ReportError(line_number + CountLineFeeds(name.substr(0, next)),
                          "this line ends in LF alone, but the report's lines end in CR LF");
      }
      if (name.size() > kMaxNameBytes) {
        throw ReportError(line_number, "the name of file " + tag + " is longer than " +
                                           std::to_string(kMaxNameBytes) + " bytes");
      }
      names.emplace_back(name);
      line_number += CountLineFeeds(line) + 1;
      list.remove_prefix(stop + line_end.size());
    }
    return names;
  }

  InputSource& input_;
  std::string text_;  // what is read of the input, while looking for the file list's end
};

}  // namespace

FileListPart ReadFileList(InputSource& input) { return FileListParser(input).Parse(); }
