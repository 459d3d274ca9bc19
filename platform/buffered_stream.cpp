/*
 * Collects writes in buffer_ and hands them to WriteThrough in large pieces; a write that would
 * overflow flushes first.
 */
#include "platform/buffered_stream.h"

void BufferedStream::Write(std::string_view bytes) {
  if (!buffered_) return WriteThrough(bytes);
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() >= kBufferSize) return WriteThrough(bytes);
  buffer_.append(bytes);
}

void BufferedStream::Flush() {
  std::string pending;
  // Swapping out before writing leaves buffer_ empty even when WriteThrough throws.
  pending.swap(buffer_);
  if (pending.empty()) return;
  WriteThrough(pending);
  pending.clear();
  buffer_.swap(pending);  // the memory serves the next bytes
}
