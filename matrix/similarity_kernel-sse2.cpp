// The similarity kernel for SSE2, which every x86-64 processor has: two lanes, and no fused
// multiply-add, which changes nothing: d^2 (at most 16 significant bits) and 1 - d^2 (17) are
// exact either way.

#include <emmintrin.h>

#include "matrix/similarity_kernel-inl.h"

namespace {

struct Sse2 {
  using Vec = __m128d;
  static constexpr std::size_t kRows = 4;  // rows at a time: as many as the registers hold
  static constexpr std::size_t kLanes = 2;
  static Vec Load(const double* at) { return _mm_loadu_pd(at); }
  static void Store(double* at, Vec x) { _mm_storeu_pd(at, x); }
  static Vec Splat(double x) { return _mm_set1_pd(x); }
  static Vec Sub(Vec a, Vec b) { return _mm_sub_pd(a, b); }
  static Vec Mul(Vec a, Vec b) { return _mm_mul_pd(a, b); }
  static Vec OneMinusSquare(Vec d) { return _mm_sub_pd(_mm_set1_pd(1.0), _mm_mul_pd(d, d)); }
};

}  // namespace

SimilarityKernel Sse2SimilarityKernel() { return KernelOf<Sse2>("sse2"); }
