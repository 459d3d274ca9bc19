#pragma once
// A similarity typed on the command line, kept as the decimal it was typed, so that comparisons
// with the report's values are exact however many decimals it has.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A decimal from 0 to 1, exactly.
class ExactDecimal {
 public:
  // The decimal `text` when it is one from 0 to 1: digits, optionally a point and more digits
  // ("0.95", "1", ".5", "0.950001", "1.000"); no sign, exponent, spaces or decimal comma.
  static std::optional<ExactDecimal> Parse(std::string_view text);

  // The least shown value (in units of 10^-5, see kShownOne) that is at least this decimal:
  // 0.95 gives 95000, 0.950001 gives 95001.
  std::uint32_t LeastShownAtOrAbove() const;

  // This decimal as a shown value when it is a multiple of 10^-5, else nothing.
  std::optional<std::uint32_t> AsShown() const;

  // True when the average `sum` / `count` of shown values (0 < count < 2^60) is at least this
  // decimal, compared exactly.
  bool AtMostAverage(std::uint64_t sum, std::uint64_t count) const;

 private:
  ExactDecimal(bool one, std::string decimals) : one_(one), decimals_(std::move(decimals)) {}

  // This decimal's first five decimals as a shown value: kShownOne for 1, the rest cut off.
  std::uint32_t ShownFloor() const;

  bool one_ = false;      // the whole part: 1 (with no decimals left) or 0
  std::string decimals_;  // the digits after the point, without trailing zeros
};
