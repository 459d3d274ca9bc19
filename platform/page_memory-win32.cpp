/*
 * VirtualAlloc reserves and commits zeroed pages in one call, and VirtualFree releases them.
 */
#include <windows.h>

#include "platform/page_memory.h"

void* AllocatePages(std::size_t bytes) {
  void* pages = ::VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (pages == nullptr) throw std::bad_alloc();
  return pages;
}

// MEM_RELEASE takes size 0 and frees the whole region that began at `pages`, so the size goes
// unused.
void FreePages(void* pages, std::size_t) { ::VirtualFree(pages, 0, MEM_RELEASE); }
