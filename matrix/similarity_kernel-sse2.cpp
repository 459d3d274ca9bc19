// The similarity kernel for SSE2, which every x86-64 processor has: two lanes, and no fused
// multiply-add, so the product's error comes from splitting s in two halves.

#include <emmintrin.h>

#include "matrix/similarity_kernel-inl.h"

namespace {

// Sign, exponent and the top 26 bits of the fraction: s's upper half.
constexpr std::uint64_t kHighHalf = ~((std::uint64_t{1} << 26) - 1);

struct Sse2 {
  using Vec = __m128d;
  static constexpr std::size_t kRows = 2;  // rows at a time: as many as the registers hold
  static constexpr std::size_t kLanes = 2;
  static Vec Load(const double* at) { return _mm_loadu_pd(at); }
  static void Store(double* at, Vec x) { _mm_storeu_pd(at, x); }
  static Vec Splat(double x) { return _mm_set1_pd(x); }
  static Vec Sub(Vec a, Vec b) { return _mm_sub_pd(a, b); }
  static Vec Mul(Vec a, Vec b) { return _mm_mul_pd(a, b); }
  // d^2 has at most 16 significant bits and 1 - d^2 at most 17: both exact.
  static Vec OneMinusSquare(Vec d) { return _mm_sub_pd(_mm_set1_pd(1.0), _mm_mul_pd(d, d)); }
  // f * s_high (17 + 27 bits) and f * s_low (17 + 26 bits) are exact; f * s_high is within a
  // factor of 2 of p, so the subtraction is exact, and so is the sum, which is f * s - p.
  static Vec ProductError(Vec f, Vec s, Vec p) {
    const Vec s_high =
        _mm_and_pd(s, _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(kHighHalf))));
    const Vec s_low = _mm_sub_pd(s, s_high);
    return _mm_add_pd(_mm_sub_pd(_mm_mul_pd(f, s_high), p), _mm_mul_pd(f, s_low));
  }
  static unsigned InBand(Vec p, Vec e) {
    const __m128i exponent =
        _mm_and_si128(_mm_castpd_si128(p), _mm_set1_epi64x(static_cast<long long>(kExponentBits)));
    const __m128i x = _mm_sub_epi64(_mm_castpd_si128(e), exponent);
    const __m128i off_band =
        _mm_xor_si128(_mm_and_si128(x, _mm_set1_epi64x(static_cast<long long>(kBandMask))),
                      _mm_set1_epi64x(static_cast<long long>(kBandBits)));
    // SSE2 compares 32 bits at a time: a lane is in the band when both its halves are zero.
    const int zero_halves =
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(off_band, _mm_setzero_si128())));
    return unsigned{(zero_halves & 3) == 3} | unsigned{(zero_halves & 12) == 12} << 1;
  }
};

}  // namespace

SimilarityKernel Sse2SimilarityKernel() { return KernelOf<Sse2>("sse2"); }
