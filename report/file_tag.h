#pragma once

#include <cstddef>
#include <string>

// Appends the tag of file `number`: "[", the number right-aligned in 3 characters, "]"
// ("[  1]", "[256]", "[1000]").
void AppendFileTag(std::string& text, std::size_t number);
