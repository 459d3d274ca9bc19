// Searches for pairs of matrix files whose similarity estimate (see similarity_kernel.h) lies
// within kShownValueMargin of a boundary between two shown values, where the report asks the
// exact path; prints them as the rows of report/testdata/pairs_near_boundaries.tsv.
//   find_pairs_near_boundaries [rows of each table]
//
// About one estimate in 10^8 lies that near, so the search runs the fastest kernel over all
// pairs of batches of random files, each a base matrix with noise of a random size, which
// spreads the similarities over every shown value.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "matrix/packed_matrices.h"
#include "matrix/similarity.h"
#include "matrix/similarity_kernel.h"
#include "report/shown_value.h"

namespace {

constexpr std::size_t kBatchFiles = 4096;

std::vector<TCustomMatrix> RandomFiles(std::mt19937_64& random) {
  TCustomMatrix base;
  for (auto& cell : base.IntraMatrix) cell = static_cast<std::uint8_t>(random());
  for (auto& cell : base.InterMatrix) cell = static_cast<std::uint8_t>(random());
  std::vector<TCustomMatrix> files(kBatchFiles, base);
  for (TCustomMatrix& file : files) {
    for (Matrix* matrix : {&file.IntraMatrix, &file.InterMatrix}) {
      const unsigned noise = 1U << (random() % 5);
      for (auto& cell : *matrix) cell = static_cast<std::uint8_t>(cell + random() % noise);
    }
  }
  return files;
}

std::string Hex(const TCustomMatrix& file) {
  std::string text;
  char byte[3];
  for (const Matrix* matrix : {&file.IntraMatrix, &file.InterMatrix}) {
    for (const std::uint8_t cell : *matrix) {
      std::snprintf(byte, sizeof byte, "%02x", cell);
      text += byte;
    }
  }
  return text;
}

std::string Text(std::uint32_t shown) {
  char text[kShownTextSize + 1];
  WriteShownValues(text, std::span(&shown, 1));
  return std::string(text, kShownTextSize);
}

}  // namespace

int main(int argc, char** argv) {
  const int wanted = argc > 1 ? std::atoi(argv[1]) : 2;
  const char* const kTableWords[] = {"intra", "inter", "overall"};
  std::mt19937_64 random(2027);
  int found[3] = {0, 0, 0};
  std::printf("# a\tb\ttable\ttext\n");
  const SimilarityKernel& kernel = FastestSimilarityKernel();
  for (int batch = 0; found[0] < wanted || found[1] < wanted || found[2] < wanted; ++batch) {
    const std::vector<TCustomMatrix> files = RandomFiles(random);
    const PackedMatrices packed(files);
    const RowTileBuffer buffer(packed.blocks() * kBlockFiles);
    const RowTileOutput& out = buffer.out();
    std::vector<std::uint32_t> shown(kBatchFiles);
    for (std::size_t row = 0; row < kBatchFiles; row += kTileRows) {
      kernel.row_tile(packed, row, 0, packed.blocks(), out);
      for (std::size_t r = 0; r < kTileRows; ++r) {
        const std::span intra(out.intra[r], kBatchFiles);
        const std::span inter(out.inter[r], kBatchFiles);
        for (int table = 0; table < 3; ++table) {
          const bool near =
              table == 2
                  ? EstimateShownOverallValues(intra, inter, shown, kShownValueMargin)
                  : EstimateShownValues(table == 0 ? intra : inter, shown, kShownValueMargin);
          if (!near || found[table] >= wanted) continue;
          for (std::size_t column = row + r + 1; column < kBatchFiles; ++column) {
            const double estimate = table == 2   ? OverallEstimate(intra[column], inter[column])
                                    : table == 0 ? intra[column]
                                                 : inter[column];
            if (!NearShownBoundary(estimate, shown[column], kShownValueMargin)) continue;
            const TCustomMatrix& a = files[column];
            const TCustomMatrix& b = files[row + r];
            const Extended exact = table == 0   ? ToExtended(IntraSimilarity(a, b))
                                   : table == 1 ? ToExtended(InterSimilarity(a, b))
                                                : OverallSimilarity(a, b);
            std::printf("%s\t%s\t%s\t%s\n", Hex(a).c_str(), Hex(b).c_str(), kTableWords[table],
                        Text(ShownValue(exact)).c_str());
            std::fflush(stdout);
            ++found[table];
            break;
          }
        }
      }
    }
    std::fprintf(stderr, "batch %d: found %d %d %d\n", batch + 1, found[0], found[1], found[2]);
  }
  return 0;
}
