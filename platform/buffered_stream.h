#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/stream.h"

// An OutputStream that collects writes in a buffer and passes them on in large pieces, or, when
// unbuffered, passes each write on at once. Each host gives it the raw write.
class BufferedStream : public OutputStream {
 public:
  // Bytes collected before they are passed on.
  static constexpr std::size_t kBufferSize = 64 * 1024;

  explicit BufferedStream(bool buffered) : buffered_(buffered) {}

  void Write(std::string_view bytes) final;
  // Empties the buffer before passing its bytes on: after a failure they are lost, and a
  // second flush (the top-level handler's) does not try them again.
  void Flush() final;

 protected:
  // Passes all of `bytes` on to the host; throws EInOutError.
  virtual void WriteThrough(std::string_view bytes) = 0;

 private:
  bool buffered_;
  std::string buffer_;
};
