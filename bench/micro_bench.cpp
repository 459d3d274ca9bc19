// Micro-benchmarks of the measures and the number format, in ns per call.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "matrix/packed_matrices.h"
#include "matrix/similarity.h"
#include "matrix/similarity_kernel.h"
#include "report/number_format.h"
#include "report/shown_value.h"

namespace {

// Files like the ones bench/run makes: a few base matrices with some noise.
std::vector<TCustomMatrix> SampleFiles(std::size_t count) {
  // A fixed seed, so every run benchmarks the same files.
  std::mt19937_64 random(6);
  std::vector<TCustomMatrix> bases(8);
  for (auto& base : bases) {
    for (auto& cell : base.IntraMatrix) cell = static_cast<std::uint8_t>(random());
    for (auto& cell : base.InterMatrix) cell = static_cast<std::uint8_t>(random());
  }
  std::vector<TCustomMatrix> files(count);
  for (auto& file : files) {
    // Each file copies one of the 8 bases and raises every cell by 0 to 15, wrapping in uint8, so
    // the files come in close families.
    file = bases[random() % bases.size()];
    for (auto& cell : file.IntraMatrix) cell = static_cast<std::uint8_t>(cell + random() % 16);
    for (auto& cell : file.InterMatrix) cell = static_cast<std::uint8_t>(cell + random() % 16);
  }
  return files;
}

// Built once, before any benchmark runs, and shared by all of them.
const std::vector<TCustomMatrix> Files = SampleFiles(1024);

// The definition, in exact integer arithmetic: the reference.
void BM_MatrixSimilarity(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MatrixSimilarity(Files[i].IntraMatrix, Files[i + 1].IntraMatrix));
    // Walks the pairs (0,1), (1,2) … (1022,1023), then wraps, so i + 1 never passes the last file.
    i = (i + 1) % (Files.size() - 1);
  }
}
BENCHMARK(BM_MatrixSimilarity);

// ns per pair (intra and inter) when each kernel computes tiles of rows, as the report does.
void BM_SimilarityKernel(benchmark::State& state, const SimilarityKernel& kernel) {
  // The packing and the output buffer are made outside the timed loop. width is the column count
  // of all blocks, each kBlockFiles wide.
  const PackedMatrices packed(Files);
  const std::size_t width = packed.blocks() * kBlockFiles;
  const RowTileBuffer buffer(width);
  const RowTileOutput& out = buffer.out();
  for (auto _ : state) {
    // One call fills kTileRows rows, starting at row 0, against every block, so an iteration
    // counts as kTileRows × width pairs.
    kernel.row_tile(packed, 0, 0, packed.blocks(), out);
    benchmark::DoNotOptimize(out.intra[0]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTileRows * width));
}

// The shown values of a row of pairs: intra, inter and overall.
void BM_ShownValues(benchmark::State& state) {
  std::vector<double> intra, inter;
  for (std::size_t i = 1; i < Files.size(); ++i) {
    intra.push_back(IntraSimilarity(Files[0], Files[i]));
    inter.push_back(InterSimilarity(Files[0], Files[i]));
  }
  std::vector<std::uint32_t> shown(intra.size());
  for (auto _ : state) {
    // The exact-value callback aborts, so the benchmark stops if ShownValues ever asks for it on
    // these files; only the path that needs no exact value is timed.
    const auto exact = [](std::size_t) -> Extended { std::abort(); };
    ShownValues(intra, shown, exact);
    ShownValues(inter, shown, exact);
    ShownOverallValues(intra, inter, shown, exact);
    benchmark::DoNotOptimize(shown.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * intra.size()));
}
BENCHMARK(BM_ShownValues);

void BM_WriteShownValues(benchmark::State& state) {
  std::vector<std::uint32_t> shown(Files.size());
  // Multiples of 97 give values with a spread of digit patterns.
  for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = static_cast<std::uint32_t>(i * 97);
  // Room for kShownTextSize characters plus one more for each value.
  std::string text(shown.size() * (kShownTextSize + 1), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteShownValues(text.data(), shown));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * shown.size()));
}
BENCHMARK(BM_WriteShownValues);

void BM_WriteSimilarity(benchmark::State& state) {
  std::vector<Extended> values;
  for (std::size_t i = 0; i + 1 < Files.size(); ++i) {
    values.push_back(OverallSimilarity(Files[i], Files[i + 1]));
  }
  char text[kMaxSimilarityText];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteSimilarity(text, values[i]));
    benchmark::ClobberMemory();
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_WriteSimilarity);

}  // namespace

int main(int argc, char** argv) {
  // The kernel benchmarks are registered at run time, one for each supported kernel and named
  // after it. Registration comes before Initialize, so the filter flags can select them.
  for (const SimilarityKernel& kernel : SupportedSimilarityKernels()) {
    benchmark::RegisterBenchmark((std::string("BM_SimilarityKernel/") + kernel.name).c_str(),
                                 BM_SimilarityKernel, kernel);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
