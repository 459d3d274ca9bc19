#include "map/report_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::string_view kTitles[kTableCount] = {
    "Intra matrix similarities:", "Inter matrix similarities:", "Overall similarities:"};

// Bytes asked of the input at a time; the buffer of the tables holds at least this much.
constexpr std::size_t kReadBlock = 1 << 16;

// A file list longer than this cannot be one of kMaxReportFiles names.
constexpr std::size_t kMaxListBytes = kMaxReportFiles * (kMaxNameBytes + 16);

// A value's text and the TAB after it.
constexpr std::size_t kValueField = 8;

std::size_t CountLineFeeds(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// True when `text` starts with something shaped like a tag, "[", spaces or digits, "]", TAB.
bool StartsWithTagShape(std::string_view text) {
  if (text.empty() || text[0] != '[') return false;
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos || close < 2 || close + 1 >= text.size() ||
      text[close + 1] != '\t')
    return false;
  return std::all_of(text.begin() + 1, text.begin() + static_cast<std::ptrdiff_t>(close),
                     [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
}

// The tag-shaped start of `text` (see StartsWithTagShape), without its TAB.
std::string_view TagShape(std::string_view text) { return text.substr(0, text.find(']') + 1); }

// "\"text\"", cut short when long, for messages.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 24;
  std::string quoted = "\"";
  quoted.append(text.substr(0, kShown));
  if (text.size() > kShown) quoted += "...";
  return quoted + "\"";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of "d.ddddd" at `text` in hundred-thousandths, or -1 when it is not of that form.
long ParseValue(const char* text) {
  if (!IsDigit(text[0]) || text[1] != '.') return -1;
  long value = text[0] - '0';
  for (int i = 2; i < 7; ++i) {
    if (!IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Reads the input's lines after the file list, from a buffer that holds at least one whole
// line of the longest length a report of its size can have.
class LineReader {
 public:
  enum Result { kLine, kEnd, kTooLong };

  LineReader(InputSource& input, std::string_view start, std::uint64_t lines_before,
             std::size_t max_line)
      : input_(input),
        buffer_(std::max(kReadBlock, 2 * max_line + 2)),
        max_line_(max_line),
        line_number_(lines_before) {
    // The bytes read with the file list that follow it; at most one block beyond the list.
    if (start.size() > buffer_.size()) buffer_.resize(start.size());
    std::memcpy(buffer_.data(), start.data(), start.size());
    end_ = start.size();
  }

  // The next line, without its LF and one CR before it. kEnd at the end of the input; a last
  // line without a line end is a ReportError.
  Result Next(std::string_view& line) {
    std::size_t scanned = 0;  // bytes after begin_ that hold no LF
    for (;;) {
      const void* found =
          std::memchr(buffer_.data() + begin_ + scanned, '\n', end_ - begin_ - scanned);
      if (found != nullptr) {
        const std::size_t lf =
            static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
        std::size_t stop = lf;
        if (stop > begin_ && buffer_[stop - 1] == '\r') --stop;
        line = std::string_view(buffer_.data() + begin_, stop - begin_);
        begin_ = lf + 1;
        ++line_number_;
        return line.size() > max_line_ ? kTooLong : kLine;
      }
      scanned = end_ - begin_;
      if (scanned > max_line_ + 1) {
        ++line_number_;
        line = {};
        return kTooLong;
      }
      if (!Fill()) {
        if (scanned == 0) return kEnd;
        throw ReportError(line_number_ + 1, "the report is cut off: its last line has no line end");
      }
    }
  }

  // The number of the line Next returned last.
  std::uint64_t line_number() const { return line_number_; }

 private:
  // Moves what is left to the front and reads more; false at the end of the input.
  bool Fill() {
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    const std::size_t got = input_.Read(buffer_.data() + end_, buffer_.size() - end_);
    end_ += got;
    return got > 0;
  }

  InputSource& input_;
  std::vector<char> buffer_;
  std::size_t max_line_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t line_number_;
};

// Where the file list ends: the first table's title line after an empty line.
struct ListEnd {
  std::size_t list_bytes = 0;    // the list's lines, up to the empty line
  std::size_t title_end = 0;     // just past the title's line end
  std::uint64_t title_line = 0;  // the title's line number
  bool crlf = true;
};

class ReportParser {
 public:
  explicit ReportParser(InputSource& input) : input_(input) {}

  Report Parse() {
    const ListEnd end = ReadList();
    ParseList(std::string_view(text_).substr(0, end.list_bytes), end.crlf);
    report_.line_end = end.crlf ? "\r\n" : "\n";
    const std::size_t count = report_.count();
    for (std::size_t number = 2; number <= count; ++number) tags_.push_back(FileTag(number));
    heading_ = "\t";
    for (const std::string& tag : tags_) heading_ += tag + "\t";
    const std::size_t max_line = 8 * count + 64;
    LineReader lines(input_, std::string_view(text_).substr(end.title_end), end.title_line,
                     max_line);
    std::string().swap(text_);
    for (int table = 0; table < kTableCount; ++table) ReadTable(lines, table);
    std::string_view line;
    if (lines.Next(line) != LineReader::kEnd) {
      throw ReportError(lines.line_number(),
                        StartsWithTagShape(line)
                            ? "the overall table has more rows than its " +
                                  std::to_string(report_.count()) + " files give"
                            : std::string("the report goes on after the overall table"));
    }
    return std::move(report_);
  }

 private:
  // Reads the input into text_ until the file list's end shows, and finds it.
  ListEnd ReadList() {
    const std::string_view title = kTitles[kIntra];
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

  void ParseList(std::string_view list, bool crlf) {
    const std::string_view line_end = crlf ? "\r\n" : "\n";
    std::uint64_t line_number = 1;
    while (!list.empty()) {
      const std::size_t number = report_.names.size() + 1;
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
      report_.names.emplace_back(name);
      line_number += CountLineFeeds(line) + 1;
      list.remove_prefix(stop + line_end.size());
    }
  }

  // Reads table `table`: for the later ones the empty line and the title first (the first
  // table's title ended the file list), then the heading line and the rows.
  void ReadTable(LineReader& lines, int table) {
    const std::string word(TableWord(table));
    std::string_view line;
    if (table > 0) {
      const std::string before(TableWord(table - 1));
      if (Next(lines, line, "the " + word + " table is missing") != LineReader::kLine ||
          !line.empty()) {
        throw ReportError(lines.line_number(),
                          StartsWithTagShape(line)
                              ? "the " + before + " table has more rows than its " +
                                    std::to_string(report_.count()) + " files give"
                              : "expected an empty line after the " + before + " table");
      }
      Next(lines, line, "the " + word + " table is missing");
      if (line != kTitles[table]) {
        throw ReportError(lines.line_number(),
                          "expected the title \"" + std::string(kTitles[table]) + "\"");
      }
    }
    if (Next(lines, line, "the " + word + " table has no heading line") != LineReader::kLine ||
        line != heading_) {
      const std::size_t count = report_.count();
      throw ReportError(lines.line_number(),
                        "the heading line of the " + word + " table should be " +
                            (count < 2 ? std::string("a single TAB")
                                       : "a TAB, then the tags " + FileTag(2) + " to " +
                                             FileTag(count) + ", each followed by a TAB"));
    }
    const std::size_t count = report_.count();
    auto& values = report_.values[static_cast<std::size_t>(table)];
    values = std::make_unique_for_overwrite<std::uint32_t[]>(report_.pairs());
    std::uint32_t* out = values.get();
    for (std::size_t row = 0; row + 1 < count; ++row) {
      const std::string& tag = row == 0 ? first_tag_ : tags_[row - 1];
      const LineReader::Result result =
          Next(lines, line, "the row of " + tag + " in the " + word + " table is missing");
      const std::size_t values_in_row = count - row - 1;
      const std::size_t prefix = tag.size() + 1 + row;
      if (result == LineReader::kLine && line.size() == prefix + values_in_row * kValueField &&
          ReadRowFast(line, tag, prefix, values_in_row, out)) {
        out += values_in_row;
        continue;
      }
      DiagnoseRow(line, result == LineReader::kTooLong, lines.line_number(), row, word);
    }
  }

  // Reads the next line; at the end of the input throws `missing` as a cut-off report.
  LineReader::Result Next(LineReader& lines, std::string_view& line, const std::string& missing) {
    const LineReader::Result result = lines.Next(line);
    if (result == LineReader::kEnd) {
      throw ReportError(lines.line_number() + 1, "the report is cut off: " + missing);
    }
    if (result == LineReader::kTooLong) line = {};
    return result;
  }

  // Reads a row of the expected length whose every field is right; false when anything is not.
  static bool ReadRowFast(std::string_view line, const std::string& tag, std::size_t prefix,
                          std::size_t values_in_row, std::uint32_t* out) {
    if (!line.starts_with(tag) || line.find_first_not_of('\t', tag.size()) != prefix) return false;
    const char* field = line.data() + prefix;
    for (std::size_t i = 0; i < values_in_row; ++i, field += kValueField) {
      const long value = ParseValue(field);
      if (value < 0 || value > static_cast<long>(100000) || field[7] != '\t') return false;
      out[i] = static_cast<std::uint32_t>(value);
    }
    return true;
  }

  // Throws the ReportError that says what is wrong with row `row` of `table`.
  [[noreturn]] void DiagnoseRow(std::string_view line, bool too_long, std::uint64_t line_number,
                                std::size_t row, const std::string& word) {
    const std::size_t count = report_.count();
    const std::string& tag = row == 0 ? first_tag_ : tags_[row - 1];
    const std::string where = "row " + tag + " of the " + word + " table";
    const auto fail = [&](const std::string& what) { throw ReportError(line_number, what); };
    if (too_long)
      fail(where + " is longer than any row of a report of " + std::to_string(count) + " files");
    if (line.empty()) {
      fail("the " + word + " table has only " + std::to_string(row) + " rows of " +
           std::to_string(count - 1) + "; the row of " + tag + " is missing");
    }
    if (!line.starts_with(tag + "\t")) {
      if (StartsWithTagShape(line)) {
        fail("tag out of sequence in the " + word + " table: expected " + tag + ", found " +
             std::string(TagShape(line)));
      }
      fail("expected the row of " + tag + " in the " + word + " table; found " + Quoted(line));
    }
    std::string_view rest = line.substr(tag.size() + 1);
    const std::size_t tabs = std::min(rest.find_first_not_of('\t'), rest.size());
    if (tabs != row) {
      fail(where + " should have " + std::to_string(row) +
           " empty fields before its first value, has " + std::to_string(tabs));
    }
    rest.remove_prefix(tabs);
    std::vector<std::string_view> fields;
    for (std::size_t start = 0; start < rest.size();) {
      const std::size_t tab = std::min(rest.find('\t', start), rest.size());
      fields.push_back(rest.substr(start, tab - start));
      start = tab + 1;
    }
    const std::size_t expected = count - row - 1;
    if (fields.size() != expected) {
      fail(where + " has " + std::to_string(fields.size()) + " values, expected " +
           std::to_string(expected));
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::string column_tag = tags_[row + i];
      const std::string_view field = fields[i];
      const long value = field.size() == 7 ? ParseValue(field.data()) : -1;
      if (value < 0) {
        fail(where + ": the value for " + column_tag + " is " + Quoted(field) +
             ", not of the form d.ddddd");
      }
      if (value > 100000) {
        fail(where + ": the value for " + column_tag + " is " + std::string(field) +
             ", above 1.00000");
      }
    }
    throw ReportError(line_number, where + ": the last value is not followed by a TAB");
  }

  InputSource& input_;
  std::string text_;  // what is read of the input, while looking for the file list's end
  Report report_;
  const std::string first_tag_ = FileTag(1);
  std::vector<std::string> tags_;  // the tags of files 2 to N
  std::string heading_;
};

}  // namespace

std::string_view TableWord(int table) {
  constexpr std::string_view kWords[kTableCount] = {"intra", "inter", "overall"};
  return kWords[table];
}

std::uint32_t Report::Value(int kind, std::size_t a, std::size_t b) const {
  if (a > b) std::swap(a, b);
  return values[static_cast<std::size_t>(kind)][PairIndex(count(), a, b)];
}

std::string FileTag(std::size_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  return "[" + digits + "]";
}

std::string ValueText(std::uint32_t value) {
  std::string text = std::to_string(value / 100000) + ".";
  const std::string decimals = std::to_string(value % 100000);
  text.append(5 - decimals.size(), '0');
  return text + decimals;
}

Report ReadReport(InputSource& input) { return ReportParser(input).Parse(); }
