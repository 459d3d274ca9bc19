/*
 * Maps private anonymous read-write pages, which the system zeroes, and unmaps them with the same
 * size.
 */
#include <sys/mman.h>

#include "platform/page_memory.h"

void* AllocatePages(std::size_t bytes) {
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  return pages;
}

void FreePages(void* pages, std::size_t bytes) { ::munmap(pages, bytes); }
