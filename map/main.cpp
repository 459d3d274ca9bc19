/*
 * Calls InitProcess, then passes the arguments after the program name to RunMap.
 */
#include <string>
#include <vector>

#include "map/run.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  InitProcess();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunMap(args);
}
