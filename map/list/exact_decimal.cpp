/*
 * Holds a decimal from 0 to 1 as a flag for exactly 1 plus its digits after the point, trimmed of
 * trailing zeros, so that it compares exactly with values shown in units of 10^-5. ShownFloor
 * reads the first five digits. The other methods handle whatever lies past them: they round up,
 * refuse a non-multiple, or continue a long division.
 */
#include "map/list/exact_decimal.h"

#include <algorithm>

#include "report/report_format.h"

namespace {

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<ExactDecimal> ExactDecimal::Parse(std::string_view text) {
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Rejects "" and ".", since a digit is needed on at least one side of the point.
  if (whole.empty() && decimals.empty()) return std::nullopt;
  if (!AllDigits(whole) || !AllDigits(decimals)) return std::nullopt;
  // Drops leading zeros: "01.000" leaves a whole part of "1", and an all-zero whole part becomes
  // empty, meaning 0.
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  const std::size_t last = decimals.find_last_not_of('0');
  decimals = decimals.substr(0, last == std::string_view::npos ? 0 : last + 1);
  if (whole.empty()) return ExactDecimal(false, std::string(decimals));
  // A whole part of 1 passes only with no decimals left after trimming, so "1.000" is accepted and
  // "1.00001" is not.
  if (whole == "1" && decimals.empty()) return ExactDecimal(true, "");
  return std::nullopt;
}

std::uint32_t ExactDecimal::ShownFloor() const {
  if (one_) return kShownOne;
  std::uint32_t shown = 0;
  for (std::size_t i = 0; i < kShownDecimals; ++i) {
    shown =
        shown * 10 + (i < decimals_.size() ? static_cast<std::uint32_t>(decimals_[i] - '0') : 0);
  }
  return shown;
}

std::uint32_t ExactDecimal::LeastShownAtOrAbove() const {
  // Decimals past the fifth (never all zero): the next shown value up.
  return ShownFloor() + (decimals_.size() > kShownDecimals ? 1 : 0);
}

std::optional<std::uint32_t> ExactDecimal::AsShown() const {
  if (decimals_.size() > kShownDecimals) return std::nullopt;
  return ShownFloor();
}

bool ExactDecimal::AtMostAverage(std::uint64_t sum, std::uint64_t count) const {
  // This decimal in shown units is whole + 0.rest, with `rest` the decimals past the fifth.
  const std::uint64_t whole = ShownFloor();
  const std::uint64_t average = sum / count;
  // Differing whole parts settle the comparison, because the decimals past the fifth add less than
  // one shown unit.
  if (average != whole) return average > whole;
  // Equal whole parts: the remainder's decimals against `rest`, digit by digit (long division).
  std::uint64_t remainder = sum % count;
  for (std::size_t i = kShownDecimals; i < decimals_.size(); ++i) {
    remainder *= 10;
    const auto digit = static_cast<char>('0' + remainder / count);
    remainder %= count;
    if (digit != decimals_[i]) return digit > decimals_[i];
  }
  // Every digit of this decimal matched, so the average's further digits can only make it equal or
  // larger.
  return true;
}
