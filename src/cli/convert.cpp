#include "cli/convert.h"

#include <cstdio>

namespace citeweld {

int RunConvert(const std::vector<std::string>&) {
  std::fputs("citeweld: convert is not built yet\n", stderr);
  return 1;
}

}  // namespace citeweld
