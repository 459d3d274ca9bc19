#pragma once
// One table's shown values, 17 bits each.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "platform/page_memory.h"

// The shown values of one table, one a pair in table order (see PairIndex). A shown value is at
// most kShownOne = 100,000, which takes 17 bits: the low 16 bits of each are kept in one array
// and the 17th in a plane of bits beside it, 2.125 bytes a value. Values beyond 17 bits are not
// kept (their higher bits are dropped).
class ShownValues {
 public:
  // Reads the values in order, each by value.
  class Iterator {
   public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = std::uint32_t;
    using difference_type = std::ptrdiff_t;
    using reference = std::uint32_t;

    Iterator() = default;
    Iterator(const ShownValues* values, std::size_t at) : values_(values), at_(at) {}
    std::uint32_t operator*() const { return (*values_)[at_]; }
    std::uint32_t operator[](difference_type n) const {
      return (*values_)[at_ + static_cast<std::size_t>(n)];
    }
    Iterator& operator++() { return ++at_, *this; }
    Iterator operator++(int) { return {values_, at_++}; }
    Iterator& operator--() { return --at_, *this; }
    Iterator operator--(int) { return {values_, at_--}; }
    Iterator& operator+=(difference_type n) { return at_ += static_cast<std::size_t>(n), *this; }
    Iterator& operator-=(difference_type n) { return at_ -= static_cast<std::size_t>(n), *this; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

   private:
    const ShownValues* values_ = nullptr;
    std::size_t at_ = 0;
  };

  ShownValues() = default;
  // `size` values, all 0. Throws std::bad_alloc.
  explicit ShownValues(std::size_t size);
  // A copy of `values` (each at most 2^17 - 1).
  static ShownValues Of(std::span<const std::uint32_t> values);

  std::size_t size() const { return size_; }
  std::uint32_t operator[](std::size_t i) const {
    return low_[i] | static_cast<std::uint32_t>(high_[i / 64] >> (i % 64) & 1) << 16;
  }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size_}; }

  // Values first .. first + out.size() - 1 into `out`.
  void Read(std::size_t first, std::span<std::uint32_t> out) const;

  // Sets values first .. first + values.size() - 1. Two threads may store at once only where
  // their values do not share a 64-value group (first a multiple of 64).
  void Store(std::size_t first, std::span<const std::uint32_t> values);

 private:
  std::size_t size_ = 0;
  PageArray<std::uint16_t> low_;
  PageArray<std::uint64_t> high_;  // bit i % 64 of word i / 64: the 17th bit of value i
};

// A table's values as its readers see them: a view of a ShownValues, cheap to copy, valid while
// the ShownValues lives.
class ShownValuesView {
 public:
  // Implicit, so that a ShownValues serves wherever its view is asked for.
  ShownValuesView(const ShownValues& values) : values_(&values) {}

  std::size_t size() const { return values_->size(); }
  std::uint32_t operator[](std::size_t i) const { return (*values_)[i]; }
  ShownValues::Iterator begin() const { return values_->begin(); }
  ShownValues::Iterator end() const { return values_->end(); }
  // Values first .. first + out.size() - 1 into `out`.
  void Read(std::size_t first, std::span<std::uint32_t> out) const { values_->Read(first, out); }

 private:
  const ShownValues* values_;
};
