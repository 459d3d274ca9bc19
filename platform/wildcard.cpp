#include "platform/wildcard.h"

#include <cstdlib>
#include <vector>

#include "platform/characters.h"

namespace {

// A text as a sequence of the locale's characters, each its run of bytes.
class CharacterSequence {
 public:
  explicit CharacterSequence(std::string_view text) : text_(text) {
    if (MB_CUR_MAX == 1) return;  // a character is a byte
    starts_.reserve(text.size() + 1);
    std::size_t at = 0;
    for (CharacterReader reader(text); !reader.AtEnd(); at += reader.Next().size)
      starts_.push_back(at);
    starts_.push_back(at);
  }

  // The number of characters.
  std::size_t size() const { return starts_.empty() ? text_.size() : starts_.size() - 1; }
  // The bytes of character `i`.
  std::string_view operator[](std::size_t i) const {
    if (starts_.empty()) return text_.substr(i, 1);
    return text_.substr(starts_[i], starts_[i + 1] - starts_[i]);
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> starts_;  // where each character starts, then the end; empty: bytes
};

}  // namespace

bool MatchesWildcard(std::string_view pattern_text, std::string_view name_text) {
  const CharacterSequence pattern(pattern_text);
  const CharacterSequence name(name_text);
  std::size_t p = 0;
  std::size_t n = 0;
  // Where the last * was seen and the name position it is currently
  // matched up to: on a mismatch that * takes one more character. Earlier
  // stars never need revisiting, which keeps the cost polynomial.
  std::size_t star = std::string_view::npos;
  std::size_t star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == "*") {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() && (pattern[p] == "?" || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == "*") ++p;
  return p == pattern.size();
}
