#include "cli/command_line.h"

#include <cstdio>

namespace citeweld {

int RunCommandLine(int, char**) {
  std::fputs("usage: citeweld [--help | --version]\n", stderr);
  return 2;
}

}  // namespace citeweld
