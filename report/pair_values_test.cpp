/*
 * Tests PairValues by asking for each table's rows in chunks and comparing every pair's shown
 * value with ShownValue of the exact similarity from IntraSimilarity, InterSimilarity or
 * OverallSimilarity. Each case runs once with values kept and once with max_kept_pairs 0, where
 * the inter and overall tables compute their values again. Chunk sizes of 1, kTableChunkRows and
 * three times that change how rows are grouped. The boundary test places two fixture files among
 * all-zero and all-255 files, confirms their estimate lies within kShownValueMargin of a boundary,
 * and checks the report text. Within each case the intra table is always asked first, as Rows
 * requires.
 */
#include "report/pair_values.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/similarity.h"
#include "report/shown_value.h"
#include "report/similarity_table.h"
#include "testing/test_data.h"

namespace {

// The generator has a fixed seed, so every run sees the same files. spread is a power of two from
// 1 to 128, so intra cells lie in [100, 100 + spread) and inter cells in [0, spread); spread 1
// makes every cell of a matrix equal.
std::vector<TCustomMatrix> SampleFiles(std::size_t count) {
  std::mt19937_64 random(3);
  std::vector<TCustomMatrix> files(count);
  for (TCustomMatrix& file : files) {
    const int spread = 1 << (random() % 8);
    for (auto& cell : file.IntraMatrix) cell = static_cast<std::uint8_t>(100 + random() % spread);
    for (auto& cell : file.InterMatrix) cell = static_cast<std::uint8_t>(random() % spread);
  }
  // The appended copy of the first file gives count + 1 files, so a count of 1 still yields two
  // files and one pair.
  files.push_back(files.front());  // an identical pair
  return files;
}

// The values of each table, by rows in chunks of `chunk` rows, then checked pair by pair
// against the definition.
void ExpectTablesMatchTheDefinition(const std::vector<TCustomMatrix>& files,
                                    std::size_t max_kept_pairs, std::size_t chunk) {
  PairValues values(files, max_kept_pairs);
  const std::size_t count = files.size();
  for (const Table table : {Table::kIntra, Table::kInter, Table::kOverall}) {
    // The last file has no row of its own, because row r pairs file r with files r + 1 onward. For
    // two files and any chunk, the only chunk is rows [0, 1).
    for (std::size_t begin = 0; begin + 1 < count; begin += chunk) {
      const std::size_t end = std::min(begin + chunk, count - 1);
      RowScratch scratch;
      const std::span<const std::uint32_t> shown = values.Rows(table, begin, end, scratch);
      // The chunk must hold exactly the pairs of rows [begin, end), counted as the difference of
      // FirstPairOfRow at end and at begin.
      ASSERT_EQ(shown.size(), FirstPairOfRow(count, end) - FirstPairOfRow(count, begin));
      std::size_t at = 0;
      for (std::size_t row = begin; row < end; ++row) {
        for (std::size_t column = row + 1; column < count; ++column, ++at) {
          // a is the later file (the column) and b the row's file, in the order the exact
          // functions are given them here.
          const TCustomMatrix& a = files[column];
          const TCustomMatrix& b = files[row];
          const Extended exact = table == Table::kIntra   ? ToExtended(IntraSimilarity(a, b))
                                 : table == Table::kInter ? ToExtended(InterSimilarity(a, b))
                                                          : OverallSimilarity(a, b);
          // The first mismatch stops the case, and the message names the table, row and column.
          ASSERT_EQ(shown[at], ShownValue(exact))
              << "table " << static_cast<int>(table) << " row " << row << " column " << column;
        }
      }
    }
  }
}

}  // namespace

// SampleFiles adds one file, so these runs cover 2 to 38 files, at two chunk sizes.
TEST(PairValues, KeptValuesMatchTheDefinition) {
  for (std::size_t count : {1, 2, 3, 10, 37}) {
    ExpectTablesMatchTheDefinition(SampleFiles(count), kMaxKeptPairs, kTableChunkRows);
    ExpectTablesMatchTheDefinition(SampleFiles(count), kMaxKeptPairs, 3 * kTableChunkRows);
  }
}

// With a limit of 0 nothing is kept, so the other tables recompute every pair.
TEST(PairValues, ValuesComputedAgainMatchTheDefinition) {
  for (std::size_t count : {2, 3, 37}) {
    ExpectTablesMatchTheDefinition(SampleFiles(count), 0, kTableChunkRows);
  }
}

// Pairs whose estimate lies within the margin of a boundary, found by search, among other
// files: the exact path decides their values, for the right pair of files.
TEST(PairValues, ValuesNearABoundaryAreTheDefinitions) {
  // Each fixture line has four fields: a's hex, b's hex, the table name, and the expected text.
  for (const TsvRow& row : ReadTsv("report/testdata/pairs_near_boundaries.tsv")) {
    ASSERT_EQ(row.fields.size(), 4U) << "line " << row.line;
    SCOPED_TRACE("line " + std::to_string(row.line));
    TCustomMatrix zeros, ones;
    ones.IntraMatrix.fill(255);
    ones.InterMatrix.fill(255);
    const TCustomMatrix b = MatrixFileFromHex(row.fields[1]);
    const TCustomMatrix a = MatrixFileFromHex(row.fields[0]);
    // b is file 1 and a is file 3, so row 1 pairs b with a at column 3.
    const std::vector<TCustomMatrix> files = {zeros, b, ones, a, zeros};
    const Table table = row.fields[2] == "intra"   ? Table::kIntra
                        : row.fields[2] == "inter" ? Table::kInter
                                                   : Table::kOverall;

    // The estimate really lies near: the fixture shows what it claims.
    const PackedMatrices packed(files);
    const RowTileBuffer buffer(packed.blocks() * kBlockFiles);
    // The kernel fills row 1's tile over all blocks, and entry [0][3] is read as b against a.
    FastestSimilarityKernel().row_tile(packed, 1, 0, packed.blocks(), buffer.out());
    const double intra = buffer.out().intra[0][3];
    const double inter = buffer.out().inter[0][3];
    const double estimate = table == Table::kIntra   ? intra
                            : table == Table::kInter ? inter
                                                     : OverallEstimate(intra, inter);
    std::uint32_t estimated = 0;
    EstimateShownValues(std::span(&estimate, 1), std::span(&estimated, 1), kShownValueMargin);
    EXPECT_TRUE(NearShownBoundary(estimate, estimated, kShownValueMargin));

    ExpectTablesMatchTheDefinition(files, kMaxKeptPairs, kTableChunkRows);
    // Chunks of one row with nothing kept exercise the recompute path row by row.
    ExpectTablesMatchTheDefinition(files, 0, 1);
    PairValues values(files);
    RowScratch scratch;
    // Row 1 holds b against the files after it; a is the second of them.
    std::uint32_t shown = values.Rows(Table::kIntra, 1, 2, scratch)[1];
    if (table != Table::kIntra) shown = values.Rows(table, 1, 2, scratch)[1];
    char text[kShownTextSize + 1];
    // WriteShownValues also writes a TAB, which is why the buffer has one extra character. Only
    // the kShownTextSize characters before the TAB are compared.
    WriteShownValues(text, std::span(&shown, 1));
    EXPECT_EQ(std::string(text, kShownTextSize), row.fields[3]);
  }
}
