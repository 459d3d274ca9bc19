#pragma once
// The values of a report's pairs in a compact form that a page can decode: blocks of pairs, each
// a zlib stream of its values split into streams of like bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "map/read/report_reader.h"

// The pairs of a block, but the last one's.
inline constexpr std::size_t kPairBlockPairs = 1 << 18;

// The number of blocks of `pairs` pairs.
inline std::size_t PairBlockCount(std::size_t pairs) {
  return (pairs + kPairBlockPairs - 1) / kPairBlockPairs;
}

// The floor of the square root of `value` (below 2^62), exactly.
std::uint32_t IntegerSquareRoot(std::uint64_t value);

// The bytes of block `block` of `report` (its pairs in table order from block * kPairBlockPairs,
// at most kPairBlockPairs of them), before compression. Each pair has three codes: its intra
// value, its inter value, and its overall value less IntegerSquareRoot(intra * inter) (nearly
// always a few units, as overall is the root of their product), zigzagged (0, -1, 1, -2 ... as
// 0, 1, 2, 3 ...). The bytes are, all numbers little-endian:
//   u32 pairs; u32 tagged (pairs not all of whose codes are 0); u32 sizes[9];
//   a bit a pair, bit k % 8 of byte k / 8 set when pair k is tagged;
//   a tag a tagged pair: bits 2t and 2t + 1 give how many bytes (0 to 3) code t takes;
//   nine streams, for t = 0..2 and b = 0..2: byte b of each code t that takes more than b bytes,
//   in pair order; sizes[3t + b] is that stream's length.
// Memory: about 10 bytes a pair of the block at most. Throws std::invalid_argument for a value
// above kShownOne.
std::string PairBlockBytes(const Report& report, std::size_t block);

// PairBlockBytes(report, block) as a zlib stream. Its time is linear in the bytes: runs and
// Huffman codes only (zlib's level 1 with Z_RLE), no search for matches. Throws
// std::runtime_error when zlib fails.
std::string CompressedPairBlock(const Report& report, std::size_t block);
