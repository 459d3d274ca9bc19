#include "report/pair_values.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/similarity.h"
#include "report/shown_value.h"
#include "report/similarity_table.h"
#include "testing/test_data.h"

namespace {

std::vector<TCustomMatrix> SampleFiles(std::size_t count) {
  std::mt19937_64 random(3);
  std::vector<TCustomMatrix> files(count);
  for (TCustomMatrix& file : files) {
    const int spread = 1 << (random() % 8);
    for (auto& cell : file.IntraMatrix) cell = static_cast<std::uint8_t>(100 + random() % spread);
    for (auto& cell : file.InterMatrix) cell = static_cast<std::uint8_t>(random() % spread);
  }
  files.push_back(files.front());  // an identical pair
  return files;
}

// The values of each table, by rows in chunks of `chunk` rows, then checked pair by pair
// against the definition.
void ExpectTablesMatchTheDefinition(const std::vector<TCustomMatrix>& files,
                                    std::size_t max_kept_pairs, std::size_t chunk) {
  PairValues values(files, max_kept_pairs);
  const std::size_t count = files.size();
  using Rows = std::span<const std::uint32_t> (PairValues::*)(std::size_t, std::size_t,
                                                              std::vector<std::uint32_t>&);
  const Rows tables[] = {&PairValues::IntraRows, &PairValues::InterRows, &PairValues::OverallRows};
  for (int table = 0; table < 3; ++table) {
    for (std::size_t begin = 0; begin + 1 < count; begin += chunk) {
      const std::size_t end = std::min(begin + chunk, count - 1);
      std::vector<std::uint32_t> scratch;
      const std::span<const std::uint32_t> shown = (values.*tables[table])(begin, end, scratch);
      ASSERT_EQ(shown.size(), FirstPairOfRow(count, end) - FirstPairOfRow(count, begin));
      std::size_t at = 0;
      for (std::size_t row = begin; row < end; ++row) {
        for (std::size_t column = row + 1; column < count; ++column, ++at) {
          const TCustomMatrix& a = files[column];
          const TCustomMatrix& b = files[row];
          const Extended exact = table == 0   ? ToExtended(IntraSimilarity(a, b))
                                 : table == 1 ? ToExtended(InterSimilarity(a, b))
                                              : OverallSimilarity(a, b);
          ASSERT_EQ(shown[at], ShownValue(exact))
              << "table " << table << " row " << row << " column " << column;
        }
      }
    }
  }
}

}  // namespace

TEST(PairValues, KeptValuesMatchTheDefinition) {
  for (std::size_t count : {1, 2, 3, 10, 37}) {
    ExpectTablesMatchTheDefinition(SampleFiles(count), kMaxKeptPairs, kTableChunkRows);
    ExpectTablesMatchTheDefinition(SampleFiles(count), kMaxKeptPairs, 3 * kTableChunkRows);
  }
}

TEST(PairValues, ValuesComputedAgainMatchTheDefinition) {
  for (std::size_t count : {2, 3, 37}) {
    ExpectTablesMatchTheDefinition(SampleFiles(count), 0, kTableChunkRows);
  }
}

// Pairs whose estimate lies within the margin of a boundary, found by search, among other
// files: the exact path decides their values, for the right pair of files.
TEST(PairValues, ValuesNearABoundaryAreTheDefinitions) {
  for (const TsvRow& row : ReadTsv("report/testdata/pairs_near_boundaries.tsv")) {
    ASSERT_EQ(row.fields.size(), 4U) << "line " << row.line;
    SCOPED_TRACE("line " + std::to_string(row.line));
    TCustomMatrix zeros, ones;
    ones.IntraMatrix.fill(255);
    ones.InterMatrix.fill(255);
    const TCustomMatrix b = MatrixFileFromHex(row.fields[1]);
    const TCustomMatrix a = MatrixFileFromHex(row.fields[0]);
    const std::vector<TCustomMatrix> files = {zeros, b, ones, a, zeros};
    const std::size_t which = row.fields[2] == "intra" ? 0 : row.fields[2] == "inter" ? 1 : 2;

    // The estimate really lies near: the fixture shows what it claims.
    const PackedMatrices packed(files);
    const RowTileBuffer buffer(packed.blocks() * kBlockFiles);
    FastestSimilarityKernel().row_tile(packed, 1, 0, buffer.out());
    const double intra = buffer.out().intra[0][3];
    const double inter = buffer.out().inter[0][3];
    const double estimate = which == 0 ? intra : which == 1 ? inter : OverallEstimate(intra, inter);
    std::uint32_t estimated = 0;
    EstimateShownValues(std::span(&estimate, 1), std::span(&estimated, 1), kShownValueMargin);
    EXPECT_TRUE(NearShownBoundary(estimate, estimated, kShownValueMargin));

    ExpectTablesMatchTheDefinition(files, kMaxKeptPairs, kTableChunkRows);
    ExpectTablesMatchTheDefinition(files, 0, 1);
    PairValues values(files);
    std::vector<std::uint32_t> scratch;
    // Row 1 holds b against the files after it; a is the second of them.
    std::uint32_t shown = values.IntraRows(1, 2, scratch)[1];
    if (which == 1) shown = values.InterRows(1, 2, scratch)[1];
    if (which == 2) shown = values.OverallRows(1, 2, scratch)[1];
    char text[kShownTextSize + 1];
    WriteShownValues(text, std::span(&shown, 1));
    EXPECT_EQ(std::string(text, kShownTextSize), row.fields[3]);
  }
}
