#include "testing/x87.h"

#if PELLANDO_X87_LONG_DOUBLE
#include <cmath>
#include <cstdint>

Extended FromLongDouble(long double x) {
  if (x == 0) return {};
  int exponent = 0;
  const long double fraction = frexpl(x, &exponent);
  return {static_cast<std::uint64_t>(ldexpl(fraction, 64)), exponent - 64};
}
#endif
