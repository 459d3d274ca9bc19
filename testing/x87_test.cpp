/*
 * Checks the x87 hex encoding in both directions on known values, including zero, the smallest
 * normal and the largest finite value, and checks that malformed or out-of-range input throws.
 */
#include "testing/x87.h"

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

}  // namespace

TEST(X87Hex, ReadsAndWritesTheEncoding) {
  // Each pair must read and also write back unchanged, so every encoding here is zero or normal
  // and in lower case.
  const std::vector<std::pair<const char*, Extended>> cases = {
      {"3fff8000000000000000", {kTop, -63}},           // 1
      {"3ffda800000000000000", {0xa8ULL << 56, -65}},  // 21/64
      {"4000c000000000000000", {3ULL << 62, -62}},     // 3
      {"00000000000000000000", {0, 0}},
      {"00018000000000000000", {kTop, -16382 - 63}},     // smallest normal
      {"7ffeffffffffffffffff", {kAllOnes, 16383 - 63}},  // largest
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseX87Hex(text), value);
    EXPECT_EQ(ToX87Hex(value), text);
  }
  // Upper-case digits, denormals and unnormalised values are not written back in the same form, so
  // they are checked in one direction only.
  EXPECT_EQ(ParseX87Hex("3FFF8000000000000000"), (Extended{kTop, -63}));
  EXPECT_EQ(ParseX87Hex("00000000000000000001"), (Extended{kTop, -16382 - 63 - 63}));  // denormal
  EXPECT_EQ(ToX87Hex({1, 0}), "3fff8000000000000000");  // normalised on the way
}

TEST(X87Hex, RejectsOtherText) {
  for (const char* text : {"bfff8000000000000000",   // negative
                           "7fff8000000000000000",   // infinity
                           "7fffc000000000000000",   // NaN
                           "3fff0000000000000000",   // unnormal
                           "3fff800000000000000",    // short
                           "3fff80000000000000000",  // long
                           "3fff8000000000000-00", "-fff8000000000000000", "3fff 800000000000000",
                           "0x3fff80000000000000", "3fffg000000000000000", ""}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseX87Hex(text), std::invalid_argument);
  }
  // 2^16384 would need biased exponent 7fff, and 2^-16383 is below the smallest normal, 2^-16382.
  EXPECT_THROW(ToX87Hex({kTop, 16384 - 63}), std::out_of_range);
  EXPECT_THROW(ToX87Hex({kTop, -16383 - 63}), std::out_of_range);
}
