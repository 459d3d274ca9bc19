#pragma once
// Base64 (RFC 4648, with padding), encoded as the bytes stream in.

#include <functional>
#include <string>
#include <string_view>

// Encodes what it is given to `sink`, in pieces; Finish writes the last group and its padding.
class Base64Encoder {
 public:
  using Sink = std::function<void(std::string_view text)>;
  explicit Base64Encoder(Sink sink) : sink_(std::move(sink)) {}

  void Write(std::string_view bytes);
  void Finish();

 private:
  Sink sink_;
  unsigned char pending_[3] = {};
  int pending_count_ = 0;
  std::string text_;
};

// The whole encoding of `bytes`.
std::string Base64(std::string_view bytes);
