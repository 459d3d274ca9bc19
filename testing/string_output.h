#pragma once

#include <string>
#include <string_view>

#include "platform/stream.h"

// A stream that keeps what is written.
class StringOutput : public OutputStream {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  void Flush() override {}
  std::string text;
};
