// The similarity kernel for NEON on aarch64: two lanes, fused multiply-adds.

#include <arm_neon.h>

#include "matrix/similarity_kernel-inl.h"

namespace {

struct Neon {
  using Vec = float64x2_t;
  static constexpr std::size_t kRows = 4;  // rows at a time: as many as the registers hold
  static constexpr std::size_t kLanes = 2;
  static Vec Load(const double* at) { return vld1q_f64(at); }
  static void Store(double* at, Vec x) { vst1q_f64(at, x); }
  static Vec Splat(double x) { return vdupq_n_f64(x); }
  static Vec Sub(Vec a, Vec b) { return vsubq_f64(a, b); }
  static Vec Mul(Vec a, Vec b) { return vmulq_f64(a, b); }
  static Vec OneMinusSquare(Vec d) { return vfmsq_f64(vdupq_n_f64(1.0), d, d); }
};

}  // namespace

SimilarityKernel NeonSimilarityKernel() { return KernelOf<Neon>("neon"); }
