// The body of every similarity kernel, written once over a vector type; each instruction set's
// file includes it and instantiates it with its own. Everything is internal to that file: the
// files are compiled for different instruction sets, so no function may be shared between them.
//
// A step multiplies the running product s by the factor f = 1 - d^2 of a cell difference d
// (cells scaled by 1/256, so f is exact). MatrixSimilarity rounds the exact product X = f * s
// to 64 bits, then to a double. Rounding X straight to a double, p = f * s, gives the same
// unless the 64-bit rounding lands on a midpoint m between two doubles while X is not m: X
// lies within half a 64-bit ulp, ulp(p) / 2^12, of m then. With e = X - p exact (|e| <=
// ulp(p) / 2), that is ulp(p)/2 - ulp(p)/2^12 <= |e| < ulp(p)/2: only those lanes take the
// exact integer step. An exact tie, |e| = ulp(p)/2, needs no fix: both roundings go to even.
// When p is a power of two the lower midpoint is nearer, but both roundings agree there too.

#include <cstdint>
#include <cstring>

#include "matrix/similarity.h"
#include "matrix/similarity_kernel.h"

namespace {

constexpr std::uint64_t kExponentBits = 0x7ffULL << 52;
// With x = bits(e) - (bits(p) & kExponentBits), the band above holds exactly when x &
// kBandMask == kBandBits: x is |e| / 2^exponent(p) in the exponent field, the sign dropped.
constexpr std::uint64_t kBandMask = 0x7ffffc0000000000;
constexpr std::uint64_t kBandBits = 0x7caffc0000000000;

template <typename V>
struct Step {
  typename V::Vec product;
  unsigned near_midpoint;  // a bit for each lane that needs the exact step
};

// s times the factor of the scaled cell differences d, rounded once, with the lanes it may get
// wrong.
template <typename V>
inline Step<V> FastStep(typename V::Vec s, typename V::Vec d) {
  const typename V::Vec f = V::OneMinusSquare(d);
  const typename V::Vec p = V::Mul(f, s);
  return {p, V::InBand(p, V::ProductError(f, s, p))};
}

// The step's product with its flagged lanes taken by the exact step. Kept out of line: it is
// rare, and inlined it would crowd the registers of the loop.
template <typename V>
__attribute__((noinline)) typename V::Vec FixLanes(Step<V> step, typename V::Vec s,
                                                   typename V::Vec d) {
  alignas(64) double similarity[V::kLanes];
  alignas(64) double difference[V::kLanes];
  alignas(64) double product[V::kLanes];
  V::Store(similarity, s);
  V::Store(difference, d);
  V::Store(product, step.product);
  for (unsigned flags = step.near_midpoint; flags != 0; flags &= flags - 1) {
    const int lane = __builtin_ctz(flags);
    product[lane] =
        MultiplyByCellFactor(similarity[lane], static_cast<int>(difference[lane] * 256));
  }
  return V::Load(product);
}

// The product of a step, fixed where it needs it.
template <typename V>
inline typename V::Vec Fixed(const Step<V>& step, typename V::Vec s, typename V::Vec d) {
  return step.near_midpoint == 0 ? step.product : FixLanes<V>(step, s, d);
}

// The rows of a tile kRows at a time, both parts: 2 * kRows running products side by side, so
// that the multiplier never waits for the one before, and one test of the flags for them all.
// Each column cell loaded serves kRows rows.
template <typename V, std::size_t kRows>
void RowGroup(const double* block_cells, const double* const* rows, std::size_t lane,
              typename V::Vec* intra, typename V::Vec* inter) {
  using Vec = typename V::Vec;
  Vec s[kRows][2];
#pragma GCC unroll 8
  for (std::size_t r = 0; r < kRows; ++r) s[r][0] = s[r][1] = V::Splat(1.0);
  for (std::size_t at = 0; at < kPartStride; at += kStepStride) {
    const Vec columns[2] = {V::Load(block_cells + at + lane),
                            V::Load(block_cells + kPartStride + at + lane)};
    Vec d[kRows][2];
    Step<V> next[kRows][2];
    unsigned flagged = 0;
#pragma GCC unroll 8
    for (std::size_t r = 0; r < kRows; ++r) {
#pragma GCC unroll 2
      for (std::size_t part = 0; part < 2; ++part) {
        d[r][part] = V::Sub(columns[part], V::Splat(rows[r][part * kPartStride + at]));
        next[r][part] = FastStep<V>(s[r][part], d[r][part]);
        flagged |= next[r][part].near_midpoint;
      }
    }
    if (__builtin_expect(flagged != 0, 0)) {
#pragma GCC unroll 8
      for (std::size_t r = 0; r < kRows; ++r) {
#pragma GCC unroll 2
        for (std::size_t part = 0; part < 2; ++part) {
          s[r][part] = Fixed<V>(next[r][part], s[r][part], d[r][part]);
        }
      }
    } else {
#pragma GCC unroll 8
      for (std::size_t r = 0; r < kRows; ++r) {
        s[r][0] = next[r][0].product;
        s[r][1] = next[r][1].product;
      }
    }
  }
#pragma GCC unroll 8
  for (std::size_t r = 0; r < kRows; ++r) {
    intra[r] = s[r][0];
    inter[r] = s[r][1];
  }
}

// The similarities of a tile of kTileRows rows with the columns of blocks [first_block,
// blocks()), V::kRows rows at a time.
template <typename V>
void RowTile(const PackedMatrices& packed, std::size_t row, std::size_t first_block,
             const RowTileOutput& out) {
  using Vec = typename V::Vec;
  const double* const cells = packed.data();
  const double* rows[kTileRows];
  for (std::size_t r = 0; r < kTileRows; ++r) {
    const std::size_t file = row + r < packed.files() ? row + r : packed.files() - 1;
    rows[r] = cells + file / kBlockFiles * kBlockStride + file % kBlockFiles;
  }
  for (std::size_t block = first_block; block < packed.blocks(); ++block) {
    const double* const block_cells = cells + block * kBlockStride;
    for (std::size_t lane = 0; lane < kBlockFiles; lane += V::kLanes) {
      const std::size_t column = block * kBlockFiles + lane;
      for (std::size_t group = 0; group < kTileRows; group += V::kRows) {
        Vec intra[V::kRows];
        Vec inter[V::kRows];
        RowGroup<V, V::kRows>(block_cells, rows + group, lane, intra, inter);
        for (std::size_t r = 0; r < V::kRows; ++r) {
          V::Store(out.intra[group + r] + column, intra[r]);
          V::Store(out.inter[group + r] + column, inter[r]);
        }
      }
    }
  }
}

template <typename V>
void Steps(const double* similarity, const int* difference, double* out) {
  for (std::size_t lane = 0; lane < kBlockFiles; lane += V::kLanes) {
    alignas(64) double scaled[V::kLanes];
    for (std::size_t i = 0; i < V::kLanes; ++i) scaled[i] = difference[lane + i] / 256.0;
    alignas(64) double s[V::kLanes];
    std::memcpy(s, similarity + lane, sizeof s);
    const typename V::Vec s_vector = V::Load(s);
    const typename V::Vec d = V::Load(scaled);
    alignas(64) double product[V::kLanes];
    V::Store(product, Fixed<V>(FastStep<V>(s_vector, d), s_vector, d));
    std::memcpy(out + lane, product, sizeof product);
  }
}

template <typename V>
SimilarityKernel KernelOf(const char* name) {
  return {name, RowTile<V>, Steps<V>};
}

}  // namespace
