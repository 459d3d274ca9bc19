#include "map/draw/colour_scale.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ColourScale, RunsFromViridisDarkToItsYellow) {
  const auto& scale = ColourScale();
  EXPECT_EQ(HexColour(scale.front()), "#440154");
  EXPECT_EQ(HexColour(scale[128]), "#21918c");
  EXPECT_EQ(HexColour(scale.back()), "#fde725");
}

TEST(ColourScale, LightnessRisesEvenly) {
  // Perceived lightness (a luma in 8-bit channels) never falls and rises in small steps, so that
  // equal differences of value look alike all along the scale.
  const auto luma = [](Rgb c) { return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue; };
  const auto& scale = ColourScale();
  for (std::size_t i = 1; i < scale.size(); ++i) {
    const double step = luma(scale[i]) - luma(scale[i - 1]);
    EXPECT_GE(step, -0.5) << i;
    EXPECT_LE(step, 2.0) << i;
  }
}

TEST(ColourScale, LevelsRoundHalfUp) {
  const struct {
    std::uint32_t value;
    int level;
  } cases[] = {{0, 0},       {196, 0},     {197, 1},     {49999, 127},
               {50000, 128}, {99803, 254}, {99804, 255}, {100000, 255}};
  for (const auto& c : cases) {
    // The exact rule: the level k whose value k / 255 lies nearest, the higher one at a tie.
    EXPECT_EQ(LevelOf(c.value), c.level) << c.value;
    const double exact = c.value * 255.0 / 100000.0;
    EXPECT_LE(std::abs(exact - c.level), 0.5) << c.value;
  }
  EXPECT_EQ(ColourOf(100000), ColourScale().back());
  EXPECT_EQ(ColourOf(0), ColourScale().front());
}

TEST(ColourScale, LevelsInARange) {
  // The whole range is the scale as it always was.
  for (std::uint32_t value = 0; value <= 100000; ++value) {
    ASSERT_EQ(LevelOf(value, {0, 100000}), static_cast<int>((value * 255 + 50000) / 100000));
  }
  const struct {
    ColourRange range;
    std::uint32_t value;
    int level;
  } cases[] = {
      {{95000, 100000}, 0, 0},
      {{95000, 100000}, 94999, 0},
      {{95000, 100000}, 95000, 0},
      {{95000, 100000}, 95009, 0},  // 0.459 of a level
      {{95000, 100000}, 95010, 1},
      {{95000, 100000}, 97500, 128},  // 127.5, half up
      {{95000, 100000}, 99990, 254},
      {{95000, 100000}, 99991, 255},
      {{95000, 100000}, 100000, 255},
      {{0, 3}, 1, 85},  // 85 exactly
      {{0, 2}, 1, 128},
      {{50000, 50001}, 50000, 0},
      {{50000, 50001}, 50001, 255},
      {{50000, 50001}, 100000, 255},
      {{0, 50000}, 60000, 255},
      {{0, 50000}, 25000, 128},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LevelOf(c.value, c.range), c.level)
        << c.value << " in " << c.range.low << ":" << c.range.high;
    EXPECT_EQ(ColourOf(c.value, c.range), ColourScale()[static_cast<std::size_t>(c.level)]);
  }
}

TEST(ColourScale, DiagonalColourIsNoneOfTheScale) {
  const auto& scale = ColourScale();
  EXPECT_EQ(std::find(scale.begin(), scale.end(), kDiagonalColour), scale.end());
  EXPECT_EQ(HexColour(kDiagonalColour), "#d0d0d0");
}

}  // namespace
