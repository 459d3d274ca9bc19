#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Prepares the process before anything else runs: failed writes to a closed pipe or past the
// file size limit reported as errors rather than signals, closed standard streams kept closed
// for writing, and no message box that waits for somebody to click.
void InitProcess();

// Takes the user's locale, which the name comparison and the wildcards follow.
void UseUserLocale();

// The executable's file name without its directory.
std::string ModuleName(const char* argv0);

// `address` as an offset from the start of the executable's image, or 0 when
// it lies outside it.
std::uintptr_t ImageOffset(const void* address);
