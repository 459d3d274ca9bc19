#pragma once
// The colours of the picture: similarity values on a perceptually uniform scale.

#include <array>
#include <cstdint>
#include <string>

#include "report/report_format.h"

// A colour in sRGB, one byte a channel.
struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The number of colours on the scale; a value is drawn in the colour of its level.
inline constexpr int kColourLevels = 256;

// The scale: viridis, from dark blue-violet (level 0) to yellow (the last level), its lightness
// rising evenly.
const std::array<Rgb, kColourLevels>& ColourScale();

// The shown values the scale spans: `low` takes level 0 and `high` the last level; values
// below `low` take level 0 too, and values above `high` the last level. 0 <= low < high <=
// kShownOne.
struct ColourRange {
  std::uint32_t low = 0;
  std::uint32_t high = kShownOne;
  friend bool operator==(const ColourRange&, const ColourRange&) = default;
};

// The level of shown value `value` (at most kShownOne) in `range`: (value - low) / (high - low)
// spread over the levels and rounded half up, so that `low` is level 0 and `high` the last level;
// in the whole range 0 is level 0 and 1.00000 the last.
inline int LevelOf(std::uint32_t value, ColourRange range = {}) {
  constexpr std::uint64_t kTop = kColourLevels - 1;
  if (value <= range.low) return 0;
  if (value >= range.high) return static_cast<int>(kTop);
  // Half up in integers: (2 * offset * top + span) / (2 * span).
  const std::uint64_t span = range.high - range.low;
  return static_cast<int>((2 * (value - range.low) * kTop + span) / (2 * span));
}

// ColourScale()[LevelOf(value, range)].
Rgb ColourOf(std::uint32_t value, ColourRange range = {});

// The colour of the diagonal (a file against itself, which the report has no value for): a light
// grey, which the scale never shows.
inline constexpr Rgb kDiagonalColour = {0xd0, 0xd0, 0xd0};

// "#rrggbb" in lower case.
std::string HexColour(Rgb colour);
