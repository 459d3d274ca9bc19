/*
 * Turns an errno value into its text through std::strerror.
 */
#include <cstring>

#include "platform/system_error.h"

std::string SystemErrorText(unsigned long code) { return std::strerror(static_cast<int>(code)); }
