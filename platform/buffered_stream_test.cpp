#include "platform/buffered_stream.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/io_error.h"

namespace {

// Records what it passes on; fails a write while `failing` is set.
class RecordingStream : public BufferedStream {
 public:
  using BufferedStream::BufferedStream;
  std::vector<std::string> passed_on;
  bool failing = false;

 private:
  void WriteThrough(std::string_view bytes) override {
    if (failing) throw EInOutError(kDiskFull);
    passed_on.emplace_back(bytes);
  }
};

}  // namespace

TEST(BufferedStream, CollectsSmallWritesAndPassesLargeOnesStraight) {
  RecordingStream stream(true);
  const std::string half(BufferedStream::kBufferSize / 2, 'a');
  stream.Write("x");
  stream.Write(half);
  EXPECT_TRUE(stream.passed_on.empty());
  stream.Write(half);  // would not fit: what is buffered goes first
  ASSERT_EQ(stream.passed_on.size(), 1U);
  EXPECT_EQ(stream.passed_on[0], "x" + half);
  const std::string whole(BufferedStream::kBufferSize, 'b');
  stream.Write(whole);  // flushes the buffer, then passes the write on as it is
  ASSERT_EQ(stream.passed_on.size(), 3U);
  EXPECT_EQ(stream.passed_on[1], half);
  EXPECT_EQ(stream.passed_on[2], whole);
  stream.Write("y");
  stream.Flush();
  stream.Flush();  // nothing left: nothing passed on
  ASSERT_EQ(stream.passed_on.size(), 4U);
  EXPECT_EQ(stream.passed_on[3], "y");
}

TEST(BufferedStream, UnbufferedPassesEachWriteOnAtOnce) {
  RecordingStream stream(false);
  stream.Write("a");
  stream.Write("b");
  EXPECT_EQ(stream.passed_on, (std::vector<std::string>{"a", "b"}));
}

TEST(BufferedStream, BytesOfAFailedFlushAreNotTriedAgain) {
  RecordingStream stream(true);
  stream.Write("lost");
  stream.failing = true;
  EXPECT_THROW(stream.Flush(), EInOutError);
  stream.failing = false;
  stream.Flush();
  stream.Write("kept");
  stream.Flush();
  EXPECT_EQ(stream.passed_on, std::vector<std::string>{"kept"});
}
