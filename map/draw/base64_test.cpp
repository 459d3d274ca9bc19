/*
 * Checks Base64 against the RFC 4648 vectors, and checks that writing in pieces gives the same
 * text as a single call.
 */
#include "map/draw/base64.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64, TestVectorsOfRfc4648) {
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) EXPECT_EQ(Base64(c.bytes), c.text) << c.bytes;
  EXPECT_EQ(Base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(Base64, PiecesGiveTheWholeEncoding) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 37 % 256);
  // Sizes 1, 2, 4 and 5 leave groups split across calls, and 999 leaves one byte for a second
  // call.
  for (const std::size_t piece : {1, 2, 4, 5, 64, 999}) {
    std::string text;
    Base64Encoder encoder([&text](std::string_view part) { text += part; });
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      encoder.Write(std::string_view(bytes).substr(at, piece));
    }
    encoder.Finish();
    EXPECT_EQ(text, Base64(bytes)) << piece;
  }
  // 1000 bytes are 333 groups and one byte, so 334 groups of four characters: 1336.
  EXPECT_EQ(Base64(bytes).size(), 1336u);
}

}  // namespace
