#include "map/draw/pair_encoding.h"

#include <gtest/gtest.h>

#include <random>

#include "map/draw/colour_scale.h"
#include "testing/page_data.h"
#include "testing/report_text.h"

namespace {

// A report of `count` files whose values `values` gives, made directly.
Report MakeReport(std::size_t count, const TestValues& values) {
  Report report;
  report.names = NumberedNames(count);
  for (const Table table : kTables) {
    auto& stored = report.values[static_cast<std::size_t>(table)];
    stored = std::make_unique<std::uint32_t[]>(report.pairs());
    for (std::size_t row = 0; row + 1 < count; ++row) {
      for (std::size_t column = row + 1; column < count; ++column) {
        stored[PairIndex(count, row, column)] = values(table, row, column);
      }
    }
  }
  return report;
}

// Checks that every block of `report` decodes to the report's values.
void ExpectRoundTrip(const Report& report) {
  const std::size_t blocks = PairBlockCount(report.pairs());
  for (std::size_t block = 0; block < blocks; ++block) {
    const auto tables = DecodePairBlock(Inflate(CompressedPairBlock(report, block)));
    const std::size_t first = block * kPairBlockPairs;
    const std::size_t pairs = std::min(kPairBlockPairs, report.pairs() - first);
    for (const Table table : kTables) {
      const auto& decoded = tables[static_cast<std::size_t>(table)];
      ASSERT_EQ(decoded.size(), pairs) << "block " << block;
      for (std::size_t k = 0; k < pairs; ++k) {
        ASSERT_EQ(decoded[k], report.table(table)[first + k])
            << TableWord(table) << ", pair " << first + k;
      }
    }
  }
}

TEST(IntegerSquareRoot, ExactAtAndAroundSquares) {
  // Past 2^53 a value converted to a double may round up to the next square (2^60 + 2^31 + 1 less
  // one is 2^60 + 2^31, whose root rounds to 2^30 + 1), which the steps after the root correct.
  for (const std::uint64_t root : {0ull, 1ull, 2ull, 99999ull, 100000ull, 46340ull, 65535ull,
                                   (1ull << 26) - 1, 1ull << 26, (1ull << 30) + 1}) {
    const std::uint64_t square = root * root;
    EXPECT_EQ(IntegerSquareRoot(square), root);
    EXPECT_EQ(IntegerSquareRoot(square + 2 * root), root);  // the next square less 1
    if (root > 0) {
      EXPECT_EQ(IntegerSquareRoot(square - 1), root - 1) << root;
    }
  }
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t value = random() % 10000000001ull;  // the products of two values
    const std::uint64_t root = IntegerSquareRoot(value);
    ASSERT_LE(root * root, value);
    ASSERT_GT((root + 1) * (root + 1), value);
  }
}

TEST(PairEncoding, RoundTripOfValuesAtEveryCodeLength) {
  // Values whose codes take 0, 1, 2 and 3 bytes, and overall values far from the root of the
  // product (a difference of up to 1.00000 either way).
  const std::uint32_t kEdges[] = {0, 1, 255, 256, 65535, 65536, 99999, kShownOne};
  std::vector<std::array<std::uint32_t, 3>> triples;
  for (const std::uint32_t i : kEdges) {
    for (const std::uint32_t j : kEdges) {
      for (const std::uint32_t o : kEdges) triples.push_back({i, j, o});
    }
  }
  std::size_t count = 2;
  while (count * (count - 1) / 2 < triples.size()) ++count;
  const Report report = MakeReport(count, [&](Table table, std::size_t row, std::size_t column) {
    const std::size_t k = PairIndex(count, row, column);
    return k < triples.size() ? triples[k][static_cast<std::size_t>(table)] : 0u;
  });
  ExpectRoundTrip(report);
}

TEST(PairEncoding, RoundTripAcrossBlocks) {
  // 730 files: 265,985 pairs, one block and a short second one.
  const Report mixed = MakeReport(730, MixedValue);
  ASSERT_EQ(PairBlockCount(mixed.pairs()), 2u);
  ExpectRoundTrip(mixed);
  // Overall as the root of the product, as pellando writes it, and most pairs 0.
  std::mt19937 random(3);
  std::vector<std::uint32_t> draws(3 * mixed.pairs());
  for (auto& draw : draws) draw = random() % 5 == 0 ? random() % (kShownOne + 1) : 0;
  const Report sparse = MakeReport(730, [&](Table table, std::size_t row, std::size_t column) {
    const std::size_t k = PairIndex(730, row, column);
    if (table != Table::kOverall) return draws[3 * k + static_cast<std::size_t>(table)];
    return IntegerSquareRoot(std::uint64_t{draws[3 * k]} * draws[3 * k + 1]);
  });
  ExpectRoundTrip(sparse);
  // Those compress: a pair whose values are all 0 costs about a bit.
  EXPECT_LT(CompressedPairBlock(sparse, 0).size(), CompressedPairBlock(mixed, 0).size() * 2 / 3);
}

TEST(PairEncoding, BlockLayout) {
  const Report report = MakeReport(3, [](Table table, std::size_t row, std::size_t column) {
    // Pairs (0,1) all 0; (0,2) intra 300, inter 0, overall 0; (1,2) all 1.00000.
    if (row == 0 && column == 1) return 0u;
    if (row == 0) return table == Table::kIntra ? 300u : 0u;
    return kShownOne;
  });
  const std::string bytes = PairBlockBytes(report, 0);
  // The header, one byte of bits, two tags, then the streams: intra 300 (2c 01) and 100000
  // (a0 86 01), inter 100000, overall differences 0 for both tagged pairs.
  const std::string expected(
      "\x03\0\0\0\x02\0\0\0"            // 3 pairs, 2 tagged
      "\x02\0\0\0\x02\0\0\0\x01\0\0\0"  // intra's streams: 2, 2, 1 bytes
      "\x01\0\0\0\x01\0\0\0\x01\0\0\0"  // inter's
      "\0\0\0\0\0\0\0\0\0\0\0\0"        // overall's
      "\x06"                            // pairs 1 and 2 tagged
      "\x02\x0f"                        // tags: intra 2 bytes; intra and inter 3
      "\x2c\xa0\x01\x86\x01"            // intra's low, middle, high bytes
      "\xa0\x86\x01",                   // inter's
      8 + 12 + 12 + 12 + 1 + 2 + 5 + 3);
  EXPECT_EQ(bytes, expected);
}

TEST(PairEncoding, RefusesValuesAboveOne) {
  const Report report = MakeReport(2, [](Table table, std::size_t, std::size_t) {
    return table == Table::kInter ? kShownOne + 1 : 0u;
  });
  EXPECT_THROW(PairBlockBytes(report, 0), std::invalid_argument);
}

}  // namespace
