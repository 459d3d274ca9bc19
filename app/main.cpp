/*
 * Passes every argument after the program name as a file mask to RunPellando, using the host's
 * file system and standard streams.
 */
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/process.h"
#include "platform/top_level.h"

int main(int argc, char** argv) {
  InitProcess();
  UseUserLocale();
  try {
    // With argc 0 there is no program name to skip, and the mask list is empty.
    const std::vector<std::string> masks(argv + (argc > 0 ? 1 : 0), argv + argc);
    return RunPellando(masks, HostFileSystem(), StandardOutput(), StandardError());
  } catch (...) {
    return ReportUncaughtException(std::current_exception(), ModuleName(argv[0]), StandardOutput(),
                                   StandardError());
  }
}
