#pragma once
// The x87 80-bit extended type, where long double is that type (x86-64), against which the
// exact arithmetic is checked in hardware.

#include <cfloat>

#include "matrix/extended.h"

#if LDBL_MANT_DIG == 64
#define PELLANDO_X87_LONG_DOUBLE 1

// The exact value of an x87 long double that is zero or positive and normal.
Extended FromLongDouble(long double x);
#endif
