/*
 * Names an input for messages, showing "-" as <stdin>.
 */
#include "platform/input_file.h"

std::string InputName(const std::string& path) { return path == "-" ? "<stdin>" : path; }
