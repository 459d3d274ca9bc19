#pragma once
// The values the report shows, as integers. A similarity in [0, 1] is shown with five decimals,
// as k / 10^5 for k from 0 ("0.00000") to kShownOne ("1.00000"); k is its shown value. The
// fast paths below compute it in double precision and take the exact path of
// RoundedHundredThousandths only within kShownValueMargin of a rounding boundary.

#include <cstddef>
#include <cstdint>
#include <span>

#include "matrix/extended.h"

// The shown value of 1.
inline constexpr std::uint32_t kShownOne = 100'000;

// How near a boundary between two shown values (in units of 10^-5) a double-precision estimate
// must be for the exact path to decide. The estimates err by less than 4e-11; this is 2.3e-10.
inline constexpr double kShownValueMargin = 0x1p-32;

// Characters of a shown value's text ("d.ddddd").
inline constexpr std::size_t kShownTextSize = 7;

// The shown value of a similarity in [0, 1], exactly.
std::uint32_t ShownValue(Extended similarity);

// The shown values of similarities in [0, 1]: out[i] = ShownValue(similarities[i]).
// `margin` is for tests only.
void ShownValues(std::span<const double> similarities, std::span<std::uint32_t> out,
                 double margin = kShownValueMargin);

// The shown values of overall similarities: out[i] =
// ShownValue(CombineSimilarities(intra[i], inter[i])), for intra and inter in (2^-500, 1].
// `margin` is for tests only.
void ShownOverallValues(std::span<const double> intra, std::span<const double> inter,
                        std::span<std::uint32_t> out, double margin = kShownValueMargin);

// Writes the text of each shown value followed by a TAB at `out`, which has room for
// (kShownTextSize + 1) * values.size() characters; returns the end of what was written.
char* WriteShownValues(char* out, std::span<const std::uint32_t> values);
