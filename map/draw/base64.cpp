/*
 * Encodes bytes as padded Base64 in pieces: Write completes any bytes left from the last call,
 * encodes whole three-byte groups straight from the input, keeps at most two leftover bytes and
 * sends the call's text to the sink; Finish pads the last group.
 */
#include "map/draw/base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void AppendGroup(std::string& text, const unsigned char* bytes) {
  const unsigned group = (bytes[0] << 16) | (bytes[1] << 8) | bytes[2];
  text += kAlphabet[(group >> 18) & 63];
  text += kAlphabet[(group >> 12) & 63];
  text += kAlphabet[(group >> 6) & 63];
  text += kAlphabet[group & 63];
}

}  // namespace

void Base64Encoder::Write(std::string_view bytes) {
  text_.clear();
  text_.reserve((bytes.size() + 2) / 3 * 4 + 4);
  std::size_t at = 0;
  // Runs only when earlier bytes wait, taking new bytes until the group holds three.
  while (pending_count_ > 0 && pending_count_ < 3 && at < bytes.size()) {
    pending_[pending_count_++] = static_cast<unsigned char>(bytes[at++]);
  }
  if (pending_count_ == 3) {
    AppendGroup(text_, pending_);
    pending_count_ = 0;
  }
  for (; at + 3 <= bytes.size(); at += 3) {
    AppendGroup(text_, reinterpret_cast<const unsigned char*>(bytes.data() + at));
  }
  for (; at < bytes.size(); ++at)
    pending_[pending_count_++] = static_cast<unsigned char>(bytes[at]);
  if (!text_.empty()) sink_(text_);
}

void Base64Encoder::Finish() {
  if (pending_count_ == 0) return;
  text_.clear();
  for (int i = pending_count_; i < 3; ++i) pending_[i] = 0;
  AppendGroup(text_, pending_);
  // The padding replaces the characters that the zero bytes produced: one leftover byte keeps two
  // characters and gets "==", as f gives Zg==.
  text_.replace(text_.size() - static_cast<std::size_t>(3 - pending_count_),
                static_cast<std::size_t>(3 - pending_count_), 3 - pending_count_, '=');
  pending_count_ = 0;
  sink_(text_);
}

std::string Base64(std::string_view bytes) {
  std::string text;
  Base64Encoder encoder([&text](std::string_view piece) { text += piece; });
  encoder.Write(bytes);
  encoder.Finish();
  return text;
}
