#include <cctype>
#include <cstdlib>
#include <cwctype>
#include <string>

#include "platform/characters.h"
#include "platform/collate.h"

namespace {

// The name as a sequence of case-folded characters. Bytes that do not decode
// in the locale's encoding sort after every character, each by its value.
std::u32string FoldedCharacters(std::string_view name) {
  std::u32string folded;
  folded.reserve(name.size());
  const bool single_byte = MB_CUR_MAX == 1;
  for (CharacterReader reader(name); !reader.AtEnd();) {
    const char32_t value = reader.Next().value;
    if (single_byte) {
      folded.push_back(static_cast<char32_t>(std::tolower(static_cast<int>(value))));
    } else if (value < kUndecodable) {
      folded.push_back(static_cast<char32_t>(std::towlower(static_cast<std::wint_t>(value))));
    } else {
      folded.push_back(value);
    }
  }
  return folded;
}

}  // namespace

int CompareNames(std::string_view a, std::string_view b) {
  return FoldedCharacters(a).compare(FoldedCharacters(b));
}

std::string NameSortKey(std::string_view name) {
  // Each folded character in four bytes, most significant first, so that the bytes compare as
  // the characters do.
  std::string key;
  const std::u32string folded = FoldedCharacters(name);
  key.reserve(4 * folded.size());
  for (const char32_t value : folded) {
    key.push_back(static_cast<char>(value >> 24));
    key.push_back(static_cast<char>(value >> 16));
    key.push_back(static_cast<char>(value >> 8));
    key.push_back(static_cast<char>(value));
  }
  return key;
}

int CompareNameKeys(std::string_view a, std::string_view b) { return a.compare(b); }
