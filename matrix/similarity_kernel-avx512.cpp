// The similarity kernel for AVX-512: eight lanes, fused multiply-adds.

#include <immintrin.h>

#include "matrix/similarity_kernel-inl.h"

namespace {

struct Avx512 {
  using Vec = __m512d;
  static constexpr std::size_t kRows = 4;  // rows at a time: as many as the registers hold
  static constexpr std::size_t kLanes = 8;
  static Vec Load(const double* at) { return _mm512_loadu_pd(at); }
  static void Store(double* at, Vec x) { _mm512_storeu_pd(at, x); }
  static Vec Splat(double x) { return _mm512_set1_pd(x); }
  static Vec Sub(Vec a, Vec b) { return _mm512_sub_pd(a, b); }
  static Vec Mul(Vec a, Vec b) { return _mm512_mul_pd(a, b); }
  static Vec OneMinusSquare(Vec d) { return _mm512_fnmadd_pd(d, d, _mm512_set1_pd(1.0)); }
  static Vec ProductError(Vec f, Vec s, Vec p) { return _mm512_fmsub_pd(f, s, p); }
  static unsigned InBand(Vec p, Vec e) {
    const __m512i exponent =
        _mm512_and_si512(_mm512_castpd_si512(p), _mm512_set1_epi64(kExponentBits));
    const __m512i x = _mm512_sub_epi64(_mm512_castpd_si512(e), exponent);
    return _mm512_cmpeq_epi64_mask(_mm512_and_si512(x, _mm512_set1_epi64(kBandMask)),
                                   _mm512_set1_epi64(kBandBits));
  }
};

}  // namespace

SimilarityKernel Avx512SimilarityKernel() { return KernelOf<Avx512>("avx512"); }
