#include "map/read/shown_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "report/report_format.h"

namespace {

// What a field holds by ParseShownText: its value, or -1 when it is not a shown value and a TAB.
std::int64_t ByDefinition(const std::string& field) {
  const std::int32_t value = ParseShownText(field.data());
  if (value < 0 || value > static_cast<std::int32_t>(kShownOne) || field[kShownTextSize] != '\t') {
    return -1;
  }
  return value;
}

// What ParseShownFields makes of `field` at place `at` of a run of kRun fields whose others are
// well formed: fields are read four at a time and the rest one at a time, so the places of a run
// of five take every way there is.
constexpr std::size_t kRun = 5;

std::int64_t Parsed(const std::string& field, std::size_t at) {
  std::string text;
  for (std::size_t i = 0; i < kRun; ++i) text += i == at ? field : "0.31415\t";
  std::uint32_t values[kRun];
  if (!ParseShownFields(text.data(), kRun, values)) return -1;
  for (std::size_t i = 0; i < kRun; ++i) {
    if (i != at && values[i] != 31415) ADD_FAILURE() << "field " << i << " read as " << values[i];
  }
  return values[at];
}

// Fields of every form around the edges: the ends of the scale, 2^16 and its neighbours (the
// 17th bit), every digit in every place.
const std::array<std::string, 9> kFields = {"0.00000\t", "1.00000\t", "0.65535\t",
                                            "0.65536\t", "0.99999\t", "0.12345\t",
                                            "0.98765\t", "0.50000\t", "0.01000\t"};

TEST(ParseShownFields, EveryByteInEveryPlaceAsTheDefinitionReadsIt) {
  for (const std::string& good : kFields) {
    for (std::size_t at = 0; at < kRun; ++at) {
      ASSERT_EQ(Parsed(good, at), ByDefinition(good)) << good;
      for (std::size_t byte_at = 0; byte_at < kShownFieldSize; ++byte_at) {
        for (int byte = 0; byte < 256; ++byte) {
          std::string field = good;
          field[byte_at] = static_cast<char>(byte);
          ASSERT_EQ(Parsed(field, at), ByDefinition(field))
              << good << " byte " << byte << " at " << byte_at << ", field " << at;
        }
      }
    }
  }
}

TEST(ParseShownFields, EveryPairOfBytesInEveryPairOfPlaces) {
  // Two bytes changed at once: a borrow or carry from one byte into the next must not turn a
  // bad field into a good one.
  const std::string good = "0.65536\t";
  for (std::size_t a = 0; a < kShownFieldSize; ++a) {
    for (std::size_t b = a + 1; b < kShownFieldSize; ++b) {
      for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
          std::string field = good;
          field[a] = static_cast<char>(x);
          field[b] = static_cast<char>(y);
          const std::size_t at = static_cast<std::size_t>(x + y) % kRun;
          ASSERT_EQ(Parsed(field, at), ByDefinition(field))
              << x << " at " << a << ", " << y << " at " << b << ", field " << at;
        }
      }
    }
  }
}

TEST(ParseShownFields, EveryValueOfTheScale) {
  std::string text;
  std::vector<std::uint32_t> expected;
  for (std::uint32_t value = 0; value <= kShownOne + 10; ++value) {
    text += ShownText(value) + "\t";
    expected.push_back(value);
  }
  // Up to 1.00000 all in one run; each value above it alone.
  std::vector<std::uint32_t> values(expected.size());
  ASSERT_TRUE(ParseShownFields(text.data(), kShownOne + 1, values.data()));
  values.resize(kShownOne + 1);
  expected.resize(kShownOne + 1);
  EXPECT_EQ(values, expected);
  for (std::size_t i = kShownOne + 1; i <= kShownOne + 10; ++i) {
    std::uint32_t value = 0;
    EXPECT_FALSE(ParseShownFields(text.data() + i * kShownFieldSize, 1, &value)) << i;
  }
}

TEST(ParseShownFields, OneBadFieldInAnyPlaceOfARun) {
  const std::string good = "0.12345\t";
  for (std::size_t count : {1, 2, 7, 64}) {
    for (std::size_t bad = 0; bad < count; ++bad) {
      std::string text;
      for (std::size_t i = 0; i < count; ++i) text += i == bad ? "0.1234\t\t" : good;
      std::vector<std::uint32_t> values(count);
      EXPECT_FALSE(ParseShownFields(text.data(), count, values.data())) << count << " " << bad;
    }
  }
  std::uint32_t none = 0;
  EXPECT_TRUE(ParseShownFields("", 0, &none));
}

}  // namespace
