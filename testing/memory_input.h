#pragma once

#include <cstddef>
#include <string_view>

#include "platform/input_file.h"

// An InputSource of bytes in memory, handed out at most `piece` bytes a read (small pieces
// exercise reads that split lines).
class MemoryInput : public InputSource {
 public:
  explicit MemoryInput(std::string_view bytes, std::size_t piece = 1 << 16)
      : bytes_(bytes), piece_(piece) {}
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::string_view bytes_;
  std::size_t piece_;
};
