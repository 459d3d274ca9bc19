#pragma once
// Reads back what the page writer writes, for tests: a second decoder of the page's data,
// written from the format's description rather than from the writer.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes a zlib stream holds; fails the test (and returns what it has) when it is damaged.
std::string Inflate(std::string_view compressed);

// The bytes of RFC 4648 base64 text (with padding).
std::string DecodeBase64(std::string_view text);

// The three tables' values of the pairs in one block's bytes (see PairBlockBytes); fails the
// test when the bytes do not add up.
std::array<std::vector<std::uint32_t>, 3> DecodePairBlock(std::string_view bytes);
