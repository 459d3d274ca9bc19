#pragma once

#include <string>
#include <string_view>

// Compares two file names as the file list orders them: letter case ignored
// under the current locale (LC_CTYPE), then by character. Returns <0, 0, >0.
// A strict weak ordering for any bytes, also ones that are no valid text.
int CompareNames(std::string_view a, std::string_view b);

// The name's sort key, made once so that sorting many names need not fold
// each name again for every comparison: CompareNameKeys on the keys of two
// names has the sign of CompareNames on the names, under the locale the keys
// were made in.
std::string NameSortKey(std::string_view name);

// Compares two keys made by NameSortKey. Returns <0, 0, >0.
int CompareNameKeys(std::string_view a, std::string_view b);
