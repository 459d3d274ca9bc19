// The similarity kernel for AVX2: four lanes, fused multiply-adds.

#include <immintrin.h>

#include "matrix/similarity_kernel-inl.h"

namespace {

struct Avx2 {
  using Vec = __m256d;
  static constexpr std::size_t kRows = 2;  // rows at a time: as many as the registers hold
  static constexpr std::size_t kLanes = 4;
  static Vec Load(const double* at) { return _mm256_loadu_pd(at); }
  static void Store(double* at, Vec x) { _mm256_storeu_pd(at, x); }
  static Vec Splat(double x) { return _mm256_set1_pd(x); }
  static Vec Sub(Vec a, Vec b) { return _mm256_sub_pd(a, b); }
  static Vec Mul(Vec a, Vec b) { return _mm256_mul_pd(a, b); }
  static Vec OneMinusSquare(Vec d) { return _mm256_fnmadd_pd(d, d, _mm256_set1_pd(1.0)); }
  static Vec ProductError(Vec f, Vec s, Vec p) { return _mm256_fmsub_pd(f, s, p); }
  static unsigned InBand(Vec p, Vec e) {
    const __m256i exponent = _mm256_and_si256(
        _mm256_castpd_si256(p), _mm256_set1_epi64x(static_cast<long long>(kExponentBits)));
    const __m256i x = _mm256_sub_epi64(_mm256_castpd_si256(e), exponent);
    const __m256i band = _mm256_cmpeq_epi64(
        _mm256_and_si256(x, _mm256_set1_epi64x(static_cast<long long>(kBandMask))),
        _mm256_set1_epi64x(static_cast<long long>(kBandBits)));
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(band)));
  }
};

}  // namespace

SimilarityKernel Avx2SimilarityKernel() { return KernelOf<Avx2>("avx2"); }
