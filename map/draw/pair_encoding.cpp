/*
 * Turns one block of a report's pair values into the byte layout that the header describes, then
 * compresses it. PairBlockBytes reads the three tables at the block's pairs and skips pairs whose
 * values are all zero. It splits each remaining pair's three codes into nine byte streams, with a
 * two-bit length per code in the pair's tag. IntegerSquareRoot predicts the overall value, so the
 * third code is only the zigzagged difference from that prediction. CompressedPairBlock runs zlib
 * over the finished buffer in one call.
 */
#include "map/draw/pair_encoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <zlib.h>

#include "map/draw/colour_scale.h"

namespace {

// The header holds pairs, tagged and the nine stream sizes, four bytes each: 44 bytes.
constexpr int kHeaderWords = 11;

// Stores `value` least significant byte first; for example, 300 becomes 2c 01 00 00.
void PutWord(char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

std::uint32_t IntegerSquareRoot(std::uint64_t value) {
  // The root of the value rounded to a double is within one of the floor; the steps make it
  // exact.
  // Through signed integers, which convert in one instruction (value < 2^62, root < 2^31).
  auto root = static_cast<std::uint64_t>(
      static_cast<std::int64_t>(std::sqrt(static_cast<double>(static_cast<std::int64_t>(value)))));
  while (root * root > value) --root;
  while ((root + 1) * (root + 1) <= value) ++root;
  return static_cast<std::uint32_t>(root);
}

std::string PairBlockBytes(const Report& report, std::size_t block) {
  const std::size_t first = block * kPairBlockPairs;
  // The inner min turns a block past the end into zero pairs instead of an unsigned wrap. With
  // 265,985 pairs, block 1 starts at 262,144 and holds 3,841.
  const std::size_t pairs =
      std::min(kPairBlockPairs, report.pairs() - std::min(first, report.pairs()));
  const auto intra = report.table(Table::kIntra);
  const auto inter = report.table(Table::kInter);
  const auto overall = report.table(Table::kOverall);
  // One bit a pair, rounded up to whole bytes, so 3 pairs take 1 byte.
  const std::size_t bitmap_size = (pairs + 7) / 8;
  // One buffer: header, bits, tags, then the nine streams at the room each may need (a byte a
  // pair), moved together at the end.
  std::string bytes(kHeaderWords * 4 + bitmap_size + pairs + 9 * pairs, '\0');
  auto* const bits = reinterpret_cast<std::uint8_t*>(bytes.data() + kHeaderWords * 4);
  std::uint8_t* const tags = bits + bitmap_size;
  // Each stream gets a slot of `pairs` bytes, since it takes at most one byte a pair, so no stream
  // can run into the next.
  std::uint8_t* streams[9];
  for (std::size_t s = 0; s < 9; ++s) streams[s] = tags + pairs + s * pairs;
  std::uint32_t sizes[9] = {};
  std::uint32_t tagged = 0;
  for (std::size_t k = 0; k < pairs; ++k) {
    const std::uint32_t i = intra[first + k];
    const std::uint32_t j = inter[first + k];
    const std::uint32_t o = overall[first + k];
    // An all-zero pair gets no tag and no stream bytes, and its bit stays clear from the
    // zero-filled buffer. Skipping the range check here is sound because zero is in range.
    if ((i | j | o) == 0) continue;
    if (std::max({i, j, o}) > kShownOne) {
      throw std::invalid_argument("a value above 1.00000 cannot be encoded for the page");
    }
    bits[k >> 3] = static_cast<std::uint8_t>(bits[k >> 3] | (1u << (k & 7)));
    // The product of two values up to kShownOne fits 64 bits, and the difference may be negative,
    // hence signed arithmetic. The zigzag maps -1 to 1 and 2 to 4.
    const auto difference = static_cast<std::int64_t>(o) -
                            static_cast<std::int64_t>(IntegerSquareRoot(std::uint64_t{i} * j));
    const auto zigzag =
        static_cast<std::uint32_t>(difference >= 0 ? 2 * difference : -2 * difference - 1);
    const std::uint32_t codes[3] = {i, j, zigzag};
    std::uint32_t tag = 0;
    for (std::size_t t = 0; t < 3; ++t) {
      const std::uint32_t code = codes[t];
      // For example, code 0 takes 0 bytes, 255 takes 1, 300 takes 2 and 100000 takes 3.
      const std::uint32_t length = (code != 0) + (code > 0xff) + (code > 0xffff);
      tag |= length << (2 * t);
      // Written always, kept (the size advanced) only when the code is that long.
      streams[3 * t][sizes[3 * t]] = static_cast<std::uint8_t>(code);
      sizes[3 * t] += length >= 1;
      streams[3 * t + 1][sizes[3 * t + 1]] = static_cast<std::uint8_t>(code >> 8);
      sizes[3 * t + 1] += length >= 2;
      streams[3 * t + 2][sizes[3 * t + 2]] = static_cast<std::uint8_t>(code >> 16);
      sizes[3 * t + 2] += length >= 3;
    }
    tags[tagged++] = static_cast<std::uint8_t>(tag);
  }
  // Packs the streams back to back after the tags. Each destination lies at or before its source
  // and the ranges may overlap, so memmove is needed.
  std::uint8_t* end = tags + tagged;
  for (std::size_t s = 0; s < 9; ++s) {
    std::memmove(end, streams[s], sizes[s]);
    end += sizes[s];
  }
  bytes.resize(static_cast<std::size_t>(end - reinterpret_cast<std::uint8_t*>(bytes.data())));
  // The header is filled last, once tagged and the sizes are known. The resize keeps the first 44
  // bytes.
  PutWord(bytes.data(), static_cast<std::uint32_t>(pairs));
  PutWord(bytes.data() + 4, tagged);
  for (std::size_t s = 0; s < 9; ++s) PutWord(bytes.data() + 8 + 4 * s, sizes[s]);
  return bytes;
}

std::string CompressedPairBlock(const Report& report, std::size_t block) {
  const std::string bytes = PairBlockBytes(report, block);
  z_stream stream{};
  // Level 1 with Z_RLE; positive window bits give the zlib header and Adler-32 trailer.
  if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
    throw std::runtime_error("zlib: cannot start compressing");
  }
  // deflateBound leaves room for a single Z_FINISH call to end the stream, so any status but
  // Z_STREAM_END counts as a failure.
  std::string compressed(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
  stream.avail_out = static_cast<uInt>(compressed.size());
  const int status = deflate(&stream, Z_FINISH);
  // deflateEnd runs before the status check, so zlib's state is released on failure too.
  compressed.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("zlib: compressing failed");
  return compressed;
}
