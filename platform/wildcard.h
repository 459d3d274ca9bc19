#pragma once

#include <string_view>

// Whether `name` matches `pattern`, where * stands for any run of characters
// and ? for exactly one; every other character matches only itself. A
// character is one of the current locale (LC_CTYPE), as CharacterReader reads
// it: a byte in a single-byte locale, and a byte that does not decode counts
// as one. Runs in O(|pattern| * |name|) at worst, never exponentially.
bool MatchesWildcard(std::string_view pattern, std::string_view name);
