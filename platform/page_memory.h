#pragma once

#include <cstddef>
#include <new>
#include <utility>

// Zeroed memory in whole pages straight from the system, for large arrays: the system zeroes
// each page as it is first touched, so no pass of our own fills it first. (Huge pages are not
// asked for: where the system must first make room for them, a fault can take milliseconds.)
// Throws std::bad_alloc when the system has no memory left.
void* AllocatePages(std::size_t bytes);

// Gives back memory from AllocatePages with the same size.
void FreePages(void* pages, std::size_t bytes);

// An array of `size` zero-initialised T in memory from AllocatePages. T must be trivial.
template <typename T>
class PageArray {
 public:
  PageArray() = default;
  explicit PageArray(std::size_t size)
      : data_(size == 0 ? nullptr : static_cast<T*>(AllocatePages(size * sizeof(T)))),
        size_(size) {}
  PageArray(PageArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  PageArray& operator=(PageArray&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
  }
  ~PageArray() {
    if (data_ != nullptr) FreePages(data_, size_ * sizeof(T));
  }

  T* data() const { return data_; }
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) const { return data_[i]; }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
};
