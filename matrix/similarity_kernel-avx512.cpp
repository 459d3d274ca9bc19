// The similarity kernel for AVX-512: eight lanes, fused multiply-adds.

#include <immintrin.h>

#include "matrix/similarity_kernel-inl.h"

namespace {

struct Avx512 {
  using Vec = __m512d;
  static constexpr std::size_t kRows = 8;  // rows at a time: as many as the registers hold
  static constexpr std::size_t kLanes = 8;
  static Vec Load(const double* at) { return _mm512_loadu_pd(at); }
  static void Store(double* at, Vec x) { _mm512_storeu_pd(at, x); }
  static Vec Splat(double x) { return _mm512_set1_pd(x); }
  static Vec Sub(Vec a, Vec b) { return _mm512_sub_pd(a, b); }
  static Vec Mul(Vec a, Vec b) { return _mm512_mul_pd(a, b); }
  static Vec OneMinusSquare(Vec d) { return _mm512_fnmadd_pd(d, d, _mm512_set1_pd(1.0)); }
};

}  // namespace

SimilarityKernel Avx512SimilarityKernel() { return KernelOf<Avx512>("avx512"); }
