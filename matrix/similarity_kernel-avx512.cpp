// The similarity kernel for AVX-512: eight lanes, fused multiply-adds.

#include <immintrin.h>

#include "matrix/similarity_kernel-inl.h"

namespace {

// The top ten bits of a double's fraction.
constexpr std::uint64_t kTopFraction = 0x3ffULL << 42;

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
  // The band holds when e has the exponent of p * 2^-54 and the top ten fraction bits set, which
  // a ternary logic operation and a test find in one step each.
  static unsigned InBand(Vec p, Vec e) {
    const __m512i threshold = _mm512_castpd_si512(_mm512_mul_pd(p, _mm512_set1_pd(0x1p-54)));
    // (threshold | kTopFraction) ^ e: zero in the band's bits exactly when they match.
    const __m512i differs = _mm512_ternarylogic_epi64(threshold, _mm512_set1_epi64(kTopFraction),
                                                      _mm512_castpd_si512(e), 0x56);
    return _mm512_testn_epi64_mask(differs, _mm512_set1_epi64(kBandMask));
  }
};

}  // namespace

SimilarityKernel Avx512SimilarityKernel() { return KernelOf<Avx512>("avx512"); }
