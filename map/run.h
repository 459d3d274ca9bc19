#pragma once
// pellando-map from its arguments to its exit status.

#include <string>
#include <vector>

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a malformed report, a failed read or write
inline constexpr int kExitUsage = 2;

// Runs pellando-map with `args` (without the program name): reads the report, writes the picture
// and the closest pairs as asked, and says on standard error what went wrong, in a line
// "pellando-map: ...", with the input's name and line number for a malformed report.
int RunMap(const std::vector<std::string>& args);
