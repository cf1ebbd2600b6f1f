/*
 * Both refusals go to standard error, but only the option refusal adds the usage line and picks
 * the status; the output check merely reports true and leaves the status to its caller.
 */
#include "cli/convert_refusals.h"

#include <cstdio>

#include "cli/subcommands.h"
#include "files/file_names.h"
#include "files/output_target.h"

namespace citeweld {

int Refuse(const OptionRefusal& refusal) {
  std::fprintf(stderr, "citeweld: %s: %s\n", refusal.Option.c_str(), refusal.Message.c_str());
  std::fputs(UsageLine("convert").c_str(), stderr);
  return 2;
}

bool RefuseOutputIsDownload(const std::string& output, const ConvertInput& input) {
  if (!OutputIsDownload(output, input.Opened())) return false;
  std::fprintf(stderr, "citeweld: %s: is the same file as the download %s; nothing was written\n",
               ShownName(output, true).c_str(), input.Shown().c_str());
  return true;
}

}  // namespace citeweld
