#include <sys/mman.h>

#include <cstdint>

#include "platform/page_memory.h"

namespace {

// The huge page size of x86-64 and aarch64 Linux.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// What an allocation of `bytes` maps: small ones as they are, large ones in whole huge pages.
std::size_t MappedSize(std::size_t bytes) {
  return bytes < kHugePage ? bytes : (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

void* Map(std::size_t bytes) {
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  return pages;
}

}  // namespace

void* AllocatePages(std::size_t bytes) {
  if (bytes < kHugePage) return Map(bytes);
  if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
  // Huge pages need an aligned start: map one huge page more, then give back the ends.
  const std::size_t size = MappedSize(bytes);
  const auto start = reinterpret_cast<std::uintptr_t>(Map(size + kHugePage));
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned != start) ::munmap(reinterpret_cast<void*>(start), aligned - start);
  ::munmap(reinterpret_cast<void*>(aligned + size), start + kHugePage - aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // advice only
#endif
  return reinterpret_cast<void*>(aligned);
}

void FreePages(void* pages, std::size_t bytes) { ::munmap(pages, MappedSize(bytes)); }
