#pragma once

#include <functional>

#include "platform/io_error.h"

// The code of the EInOutError that `action` throws, or 0 when it throws none.
inline int ErrorCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EInOutError& error) {
    return error.code();
  }
  return 0;
}
