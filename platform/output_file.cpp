/*
 * Collects small writes in buffer_ and passes any write of a full buffer's size straight to
 * WriteAll.
 */
#include "platform/output_file.h"

void OutputFile::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferBytes) Flush();
  if (bytes.size() >= kBufferBytes) {
    WriteAll(bytes);
  } else {
    buffer_ += bytes;
  }
}

void OutputFile::Flush() {
  WriteAll(buffer_);
  buffer_.clear();
}
