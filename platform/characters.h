#pragma once

#include <cstddef>
#include <cwchar>
#include <string_view>

// A value above every character's: a byte that does not decode is taken as
// kUndecodable plus the byte's value.
inline constexpr char32_t kUndecodable = 0x110000;

// One character of a text: its length in bytes, at least 1, and its value,
// which is the byte in a single-byte locale, else the wide character or
// kUndecodable plus the byte.
struct Character {
  std::size_t size;
  char32_t value;
};

// Reads a text as the characters of the current locale (LC_CTYPE), from its
// start. In a single-byte locale every byte is a character; otherwise a
// multibyte sequence that decodes is one character, and a byte that does not
// (or that begins a sequence the text cuts short) is one character of its own.
class CharacterReader {
 public:
  explicit CharacterReader(std::string_view text);

  // Whether the whole text has been read.
  bool AtEnd() const { return rest_.empty(); }
  // The next character; only when not AtEnd().
  Character Next();

 private:
  std::string_view rest_;
  bool single_byte_;
  std::mbstate_t state_{};
};
