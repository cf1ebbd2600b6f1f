#include "engine/pass_settings.h"

namespace citeweld {

std::string MakePackedLabels(const std::vector<std::string>& labels) {
  std::string packed;
  for (const std::string& label : labels) {
    packed += ' ';
    packed += label;
  }
  packed += "   ";
  return packed;
}

}  // namespace citeweld
