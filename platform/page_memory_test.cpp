/*
 * Checks that PageArray memory starts zeroed, can be written at both ends, and moves between
 * arrays.
 */
#include "platform/page_memory.h"

#include <cstdint>

#include <gtest/gtest.h>

TEST(PageArray, IsZeroedAndWritableAtEverySize) {
  // Small, one page, and a few MiB.
  for (std::size_t size : {1, 4096, (2 << 20) - 1, 2 << 20, (2 << 20) + 1, 5 << 20}) {
    PageArray<std::uint8_t> array(size);
    ASSERT_EQ(array.size(), size);
    // A step of 997 samples each page without reading every byte.
    for (std::size_t i = 0; i < size; i += 997) ASSERT_EQ(array[i], 0) << size << " " << i;
    array[0] = 1;
    array[size - 1] = 2;
    // At size 1 both writes hit the same byte, which ends up holding 2, so the sum is 4.
    EXPECT_EQ(array[0] + array[size - 1], size == 1 ? 4 : 3);
  }
}

TEST(PageArray, MovesItsMemory) {
  PageArray<std::uint32_t> a(1000);
  a[999] = 7;
  PageArray<std::uint32_t> b = std::move(a);
  EXPECT_EQ(b[999], 7U);
  EXPECT_EQ(a.data(), nullptr);
  a = std::move(b);
  EXPECT_EQ(a[999], 7U);
  // Size 0 allocates nothing.
  EXPECT_EQ(PageArray<double>(0).data(), nullptr);
}
