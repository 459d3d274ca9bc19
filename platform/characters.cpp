/*
 * Splits text into the current locale's characters: a byte each when MB_CUR_MAX is 1, else via
 * mbrtowc, whose shift state carries across Next calls.
 */
#include "platform/characters.h"

#include <cstdlib>

CharacterReader::CharacterReader(std::string_view text)
    : rest_(text), single_byte_(MB_CUR_MAX == 1) {}

Character CharacterReader::Next() {
  const auto first = static_cast<unsigned char>(rest_.front());
  if (single_byte_) {
    rest_.remove_prefix(1);
    return {1, first};
  }
  wchar_t wide;
  const std::size_t used = std::mbrtowc(&wide, rest_.data(), rest_.size(), &state_);
  // -1 is an invalid sequence, -2 one the text cuts short; resetting state_ lets the next byte
  // decode afresh.
  if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
    rest_.remove_prefix(1);
    state_ = std::mbstate_t{};
    return {1, kUndecodable + first};
  }
  const std::size_t size = used == 0 ? 1 : used;  // 0: an embedded NUL
  rest_.remove_prefix(size);
  return {size, static_cast<char32_t>(wide)};
}
