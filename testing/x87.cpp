/*
 * Converts between the 20-hex-digit x87 encoding and Extended, whose value is significand x
 * 2^exponent. Normalised keeps the significand's top bit at bit 63 and adjusts the exponent to
 * match. Where long double is the x87 type, FromLongDouble gives the same form for a hardware
 * value.
 */
#include "testing/x87.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
constexpr std::int64_t kX87Bias = 16383;

// `significand` x 2^exponent with its top set bit shifted to bit 63 (zero stays zero).
Extended Normalised(std::uint64_t significand, std::int64_t exponent) {
  if (significand == 0) return {};
  const int shift = std::countl_zero(significand);
  return {significand << shift, static_cast<std::int32_t>(exponent - shift)};
}

}  // namespace

Extended ParseX87Hex(std::string_view text) {
  std::uint16_t sign_exponent = 0;
  std::uint64_t significand = 0;
  const auto read = [&](std::string_view digits, auto& out) {
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), out, 16);
    return error == std::errc{} && end == digits.data() + digits.size();
  };
  // from_chars would accept a leading '-', so only hex digits are let through.
  const bool hex_only = text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
  if (text.size() != 20 || !hex_only || !read(text.substr(0, 4), sign_exponent) ||
      !read(text.substr(4), significand)) {
    throw std::invalid_argument("expected 20 hex digits of an x87 value");
  }
  // A zero exponent field means a denormal or zero, worth significand x 2^(1-16383-63); Normalised
  // shifts it up, so ...0001 becomes {2^63, -16382-63-63}.
  if (sign_exponent == 0) return Normalised(significand, 1 - kX87Bias - 63);  // or zero
  if (sign_exponent >= 0x7fff || (significand & kTopBit) == 0) {
    throw std::invalid_argument("negative, infinite, NaN or unnormal x87 value");
  }
  // A normal value is significand x 2^(e-16383-63); for 3fff8000000000000000, e = 16383 gives
  // {2^63, -63}, which is 1.
  return {significand, sign_exponent - static_cast<std::int32_t>(kX87Bias) - 63};
}

std::string ToX87Hex(Extended value) {
  const Extended x = Normalised(value.significand, value.exponent);
  // biased is the x87 exponent field after normalising; {1, 0} becomes {2^63, -63} and then 16383,
  // written as 3fff.
  const std::int64_t biased = x.significand == 0 ? 0 : x.exponent + kX87Bias + 63;
  if (x.significand != 0 && (biased < 1 || biased >= 0x7fff)) {
    throw std::out_of_range("value outside the x87 normal range");
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(20, '0');
  for (int i = 0; i < 4; ++i) text[3 - i] = kDigits[(biased >> (4 * i)) & 0xf];
  for (int i = 0; i < 16; ++i) text[19 - i] = kDigits[(x.significand >> (4 * i)) & 0xf];
  return text;
}

#if PELLANDO_X87_LONG_DOUBLE
Extended FromLongDouble(long double x) {
  if (x == 0) return {};
  int exponent = 0;
  const long double fraction = frexpl(x, &exponent);
  // frexpl gives a fraction in [0.5, 1), and scaling it by 2^64 fills all 64 significand bits
  // exactly, so the exponent drops by 64.
  return {static_cast<std::uint64_t>(ldexpl(fraction, 64)), exponent - 64};
}
#endif
