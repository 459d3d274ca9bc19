#pragma once
// The x87 80-bit extended type: the encoding of the reference values, and, where long double is
// that type (x86-64), the hardware against which the exact arithmetic is checked.

#include <cfloat>
#include <string>
#include <string_view>

#include "matrix/extended.h"

// Reads the x87 80-bit encoding as 20 hex digits: 4 for sign and biased exponent (bias 16383),
// 16 for the significand with its explicit leading bit. Throws std::invalid_argument for other
// text and for negative, infinite, NaN and unnormal encodings.
Extended ParseX87Hex(std::string_view text);

// The same 20-hex-digit encoding, lower case. Throws std::out_of_range for values outside the
// x87 normal range (zero excepted).
std::string ToX87Hex(Extended value);

#if LDBL_MANT_DIG == 64
#define PELLANDO_X87_LONG_DOUBLE 1

// The exact value of an x87 long double that is zero or positive and normal.
Extended FromLongDouble(long double x);
#endif
