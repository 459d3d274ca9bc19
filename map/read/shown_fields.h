#pragma once
// The value fields of a table's row, read eight bytes at a time.

#include <cstddef>
#include <cstdint>

// Reads `count` consecutive value fields at `text` (kShownFieldSize bytes each: "d.ddddd" and a
// TAB) into `out`. True when every field has that form and shows at most kShownOne, exactly the
// fields that ParseShownText reads as such with a TAB after them; otherwise false, and `out`
// holds anything.
bool ParseShownFields(const char* text, std::size_t count, std::uint32_t* out);
