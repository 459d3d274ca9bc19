/*
 * Decoders on the test side for the page writer's output. Inflate undoes zlib and DecodeBase64
 * undoes base64. DecodePairBlock splits one block into the three tables' values, reading its
 * header with Word. Failures are reported through gtest expectations rather than thrown, so a test
 * keeps going and still sees whatever was decoded.
 */
#include "testing/page_data.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Little-endian: the bytes 01 02 00 00 give 0x0201, which is 513. The caller must ensure that four
// bytes remain.
std::uint32_t Word(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

}  // namespace

std::string Inflate(std::string_view compressed) {
  z_stream stream{};
  EXPECT_EQ(inflateInit(&stream), Z_OK);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string bytes;
  int status = Z_OK;
  // Each pass inflates into a 64 KiB piece; the loop stops at the stream's end or at any error,
  // and everything produced so far is kept.
  while (status == Z_OK) {
    char piece[1 << 16];
    stream.next_out = reinterpret_cast<Bytef*>(piece);
    stream.avail_out = sizeof piece;
    status = inflate(&stream, Z_NO_FLUSH);
    bytes.append(piece, sizeof piece - stream.avail_out);
  }
  EXPECT_EQ(status, Z_STREAM_END) << "a damaged zlib stream";
  EXPECT_EQ(stream.avail_in, 0u) << "bytes after the zlib stream";
  inflateEnd(&stream);
  return bytes;
}

std::string DecodeBase64(std::string_view text) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  EXPECT_EQ(text.size() % 4, 0u) << "base64 without its padding";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    const std::size_t digit = kAlphabet.find(c);
    EXPECT_NE(digit, std::string_view::npos) << "not base64: " << c;
    // Bits gather six at a time, and whenever eight or more are held the top eight leave as a
    // byte. Four digits therefore give three bytes, and '=' padding ends the loop early with one
    // or two.
    bits = bits << 6 | static_cast<unsigned>(digit);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return bytes;
}

std::array<std::vector<std::uint32_t>, 3> DecodePairBlock(std::string_view bytes) {
  std::array<std::vector<std::uint32_t>, 3> tables;
  if (bytes.size() < 44) {
    ADD_FAILURE() << "a block of " << bytes.size() << " bytes has no room for its header";
    return tables;
  }
  const std::uint32_t pairs = Word(bytes, 0);
  const std::uint32_t tagged = Word(bytes, 4);
  std::size_t stream_at[9];
  // The header is 44 bytes: the pair count, the tagged count and nine stream lengths. One bit per
  // pair follows, then one tag byte per tagged pair, then the nine streams. For example, 10 pairs
  // with 3 tagged put the first stream at 44 + 2 + 3 = 49.
  std::size_t at = 44 + (pairs + 7) / 8 + tagged;
  for (std::size_t s = 0; s < 9; ++s) {
    stream_at[s] = at;
    at += Word(bytes, 8 + 4 * s);
  }
  if (at != bytes.size()) {
    ADD_FAILURE() << "the block's parts add up to " << at << " bytes, not " << bytes.size();
    return tables;
  }
  std::size_t stream_end[9];
  for (std::size_t s = 0; s < 9; ++s) stream_end[s] = s < 8 ? stream_at[s + 1] : at;
  std::size_t tag_at = 44 + (pairs + 7) / 8;
  for (auto& table : tables) table.assign(pairs, 0);
  for (std::size_t k = 0; k < pairs; ++k) {
    // A pair whose bit is clear keeps 0 in all three tables.
    if ((static_cast<unsigned char>(bytes[44 + k / 8]) >> (k % 8) & 1) == 0) continue;
    const auto tag = static_cast<unsigned char>(bytes[tag_at++]);
    std::uint32_t codes[3] = {};
    for (std::size_t t = 0; t < 3; ++t) {
      // Each 2-bit field of the tag gives table t's byte count, from 0 to 3. Byte b comes from
      // stream 3t + b and lands at bit 8b.
      const unsigned length = (tag >> (2 * t)) & 3;
      for (unsigned b = 0; b < length; ++b) {
        const std::size_t s = 3 * t + b;
        codes[t] |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[stream_at[s]++]))
                    << (8 * b);
      }
    }
    tables[0][k] = codes[0];
    tables[1][k] = codes[1];
    // The overall value is the root of intra times inter, plus the zigzagged difference.
    const std::uint64_t product = std::uint64_t{codes[0]} * codes[1];
    std::uint64_t root = 0;
    // Binary search for the floor of the square root, keeping root² <= product < high²; for
    // example, a product of 10 ends with root 3.
    for (std::uint64_t high = std::uint64_t{1} << 32; root + 1 < high;) {
      const std::uint64_t middle = (root + high) / 2;
      (middle * middle <= product ? root : high) = middle;
    }
    // Zigzag decoding: odd codes are negative and even codes positive, so 3 gives -2 and 4 gives
    // 2.
    const std::int64_t difference = (codes[2] & 1) ? -static_cast<std::int64_t>((codes[2] + 1) / 2)
                                                   : static_cast<std::int64_t>(codes[2] / 2);
    tables[2][k] = static_cast<std::uint32_t>(static_cast<std::int64_t>(root) + difference);
  }
  EXPECT_EQ(tag_at, 44 + (pairs + 7) / 8 + tagged) << "tags left over";
  for (std::size_t s = 0; s < 9; ++s) EXPECT_EQ(stream_at[s], stream_end[s]) << "stream " << s;
  return tables;
}
