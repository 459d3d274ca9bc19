/*
 * Checks that small numbers are padded to a five-character tag and that larger ones keep every
 * digit.
 */
#include "report/file_tag.h"

#include <string>

#include <gtest/gtest.h>

TEST(AppendFileTag, IsFiveCharactersUpTo999) {
  const struct {
    std::size_t number;
    const char* tag;
  } cases[] = {{1, "[  1]"},   {42, "[ 42]"},    {256, "[256]"},
               {999, "[999]"}, {1000, "[1000]"}, {12345, "[12345]"}};
  for (const auto& c : cases) {
    // Text already in the string must stay in front of the tag.
    std::string text = "x";
    AppendFileTag(text, c.number);
    EXPECT_EQ(text, std::string("x") + c.tag);
  }
}
