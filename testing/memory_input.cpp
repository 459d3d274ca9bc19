#include "testing/memory_input.h"

#include <algorithm>
#include <cstring>

// Hands out the fewest of the bytes asked for, the piece size and the bytes left; 0 once all are
// gone.
std::size_t MemoryInput::Read(char* buffer, std::size_t size) {
  const std::size_t count = std::min({size, piece_, bytes_.size()});
  std::memcpy(buffer, bytes_.data(), count);
  bytes_.remove_prefix(count);
  return count;
}
