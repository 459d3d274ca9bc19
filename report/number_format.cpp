#include "report/number_format.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>

namespace {

constexpr std::uint64_t kTenTo17 = 100'000'000'000'000'000;
constexpr std::uint64_t kTenTo19 = 10'000'000'000'000'000'000U;
constexpr std::uint64_t kTenTo12 = 1'000'000'000'000;
constexpr std::uint64_t kTenTo5 = 100'000;
constexpr Extended kTenTo17Extended{kTenTo17 << 7, -7};  // 10^17 < 2^57, exact

// Writes the decimal digits of value backwards ending before end, at least min_digits of them
// (zero padded); returns the first character written.
char* WriteDigits(std::uint64_t value, int min_digits, char* end) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
    --min_digits;
  } while (value != 0 || min_digits > 0);
  return end;
}

}  // namespace

UInt128 RoundedHundredThousandths(Extended value) {
  // value < 2^top; 2^64 itself is the largest value supported.
  const std::int64_t top = std::int64_t{value.exponent} + std::bit_width(value.significand);
  if (value.significand != 0 &&
      (top > 65 || (top == 65 && !std::has_single_bit(value.significand)))) {
    throw std::out_of_range("similarity value above 2^64");
  }
  const UInt128 scaled = RoundToInteger(Multiply(value, kTenTo17Extended));
  // Half up at the fifth decimal; digits after the sixth are not looked at.
  if (scaled >> 64 == 0) {  // the usual case, values below 184, in 64-bit arithmetic
    const auto narrow = static_cast<std::uint64_t>(scaled);
    return narrow / kTenTo12 + (narrow % kTenTo12 >= kTenTo12 / 2);
  }
  return scaled / kTenTo12 + (static_cast<std::uint64_t>(scaled % kTenTo12) >= kTenTo12 / 2);
}

char* WriteSimilarity(char* out, Extended value) {
  const UInt128 rounded = RoundedHundredThousandths(value);
  UInt128 units = rounded / kTenTo5;
  const auto decimals = static_cast<std::uint64_t>(rounded % kTenTo5);
  // The shortest text, "d.ddddd", already fills the field of 7, so no padding is ever needed.
  char buffer[32];
  char* const end = buffer + sizeof buffer;
  char* begin = WriteDigits(decimals, 5, end);
  *--begin = '.';
  if (units >> 64 != 0) {
    begin = WriteDigits(static_cast<std::uint64_t>(units % kTenTo19), 19, begin);
    units /= kTenTo19;
  }
  begin = WriteDigits(static_cast<std::uint64_t>(units), 1, begin);
  return std::copy(begin, end, out);
}

void AppendSimilarity(std::string& out, Extended value) {
  char text[kMaxSimilarityText];
  out.append(text, WriteSimilarity(text, value));
}

std::string FormatSimilarity(Extended value) {
  std::string text;
  AppendSimilarity(text, value);
  return text;
}
