#include <csignal>
#include <string>
#include <vector>

#include "map/run.h"

int main(int argc, char** argv) {
#ifndef _WIN32
  // A reader that goes away and a file size limit become failed writes, reported and cleaned
  // up, instead of ending the program on the spot.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunMap(args);
}
