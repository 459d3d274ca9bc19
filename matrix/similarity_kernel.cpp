#include "matrix/similarity_kernel.h"

#include <vector>

// Each instruction set's kernel, in a file of its own compiled for it.
#if defined(__x86_64__)
SimilarityKernel Sse2SimilarityKernel();
SimilarityKernel Avx2SimilarityKernel();
SimilarityKernel Avx512SimilarityKernel();
#elif defined(__aarch64__)
SimilarityKernel NeonSimilarityKernel();
#else
#error "no similarity kernel for this processor"
#endif

namespace {

std::vector<SimilarityKernel> FindKernels() {
  std::vector<SimilarityKernel> kernels;
#if defined(__x86_64__)
  kernels.push_back(Sse2SimilarityKernel());
  // A set counts only when the system saves its registers too (libgcc asks XGETBV).
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
    kernels.push_back(Avx2SimilarityKernel());
  }
  if (__builtin_cpu_supports("avx512f")) kernels.push_back(Avx512SimilarityKernel());
#elif defined(__aarch64__)
  kernels.push_back(NeonSimilarityKernel());
#endif
  return kernels;
}

}  // namespace

std::span<const SimilarityKernel> SupportedSimilarityKernels() {
  static const std::vector<SimilarityKernel> kernels = FindKernels();
  return kernels;
}

void RowTileBuffer::Resize(std::size_t columns) {
  values_.resize(2 * kTileRows * columns);
  for (std::size_t r = 0; r < kTileRows; ++r) {
    out_.intra[r] = values_.data() + 2 * r * columns;
    out_.inter[r] = values_.data() + (2 * r + 1) * columns;
  }
}

const SimilarityKernel& FastestSimilarityKernel() { return SupportedSimilarityKernels().back(); }
