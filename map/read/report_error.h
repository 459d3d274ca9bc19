#pragma once
// What the reader says of a malformed report.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A malformed report: what is wrong and the number (from 1) of the line where it shows.
class ReportError : public std::runtime_error {
 public:
  ReportError(std::uint64_t line, const std::string& what)
      : std::runtime_error(what), line_(line) {}
  std::uint64_t line() const { return line_; }

 private:
  std::uint64_t line_;
};

// True when `text` starts with something shaped like a file tag: "[", spaces or digits, "]",
// then a TAB.
bool StartsWithTagShape(std::string_view text);

// The tag-shaped start of `text` (see StartsWithTagShape), without its TAB.
std::string_view TagShape(std::string_view text);

// `text` in double quotes, cut short when long, for messages.
std::string Quoted(std::string_view text);
