#pragma once

#include <string>

// The host's own description of its error `code` (an errno value on POSIX hosts, a system error
// code on Windows), without a final period or line end: "No such file or directory".
std::string SystemErrorText(unsigned long code);
