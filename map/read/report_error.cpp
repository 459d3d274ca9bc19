/*
 * Helpers for the reader's error messages: spotting a tag-shaped line start, cutting it out, and
 * quoting text briefly.
 */
#include "map/read/report_error.h"

#include <algorithm>
#include <cstddef>

bool StartsWithTagShape(std::string_view text) {
  if (text.empty() || text[0] != '[') return false;
  // close < 2 demands at least one byte between the brackets, so "[]\t" is refused.
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos || close < 2 || close + 1 >= text.size() ||
      text[close + 1] != '\t')
    return false;
  return std::all_of(text.begin() + 1, text.begin() + static_cast<std::ptrdiff_t>(close),
                     [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
}

// Without a ']', npos + 1 wraps to 0 and the result is empty.
std::string_view TagShape(std::string_view text) { return text.substr(0, text.find(']') + 1); }

std::string Quoted(std::string_view text) {
  // For example, a 30-byte text is shown as its first 24 bytes, then "...".
  constexpr std::size_t kShown = 24;
  std::string quoted = "\"";
  quoted.append(text.substr(0, kShown));
  if (text.size() > kShown) quoted += "...";
  return quoted + "\"";
}
