// The similarity kernel for AVX2: four lanes, fused multiply-adds.

#include <immintrin.h>

#include "matrix/similarity_kernel-inl.h"

namespace {

struct Avx2 {
  using Vec = __m256d;
  static constexpr std::size_t kRows = 4;  // rows at a time: as many as the registers hold
  static constexpr std::size_t kLanes = 4;
  static Vec Load(const double* at) { return _mm256_loadu_pd(at); }
  static void Store(double* at, Vec x) { _mm256_storeu_pd(at, x); }
  static Vec Splat(double x) { return _mm256_set1_pd(x); }
  static Vec Sub(Vec a, Vec b) { return _mm256_sub_pd(a, b); }
  static Vec Mul(Vec a, Vec b) { return _mm256_mul_pd(a, b); }
  static Vec OneMinusSquare(Vec d) { return _mm256_fnmadd_pd(d, d, _mm256_set1_pd(1.0)); }
};

}  // namespace

SimilarityKernel Avx2SimilarityKernel() { return KernelOf<Avx2>("avx2"); }
