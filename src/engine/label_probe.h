#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/label_key.h"

namespace citeweld {

/// The label-line test of pass one (see IsLabelLine) with the answers for
/// every L-character probe worked out beforehand: the probes that occur in
/// the packed labels first after their first character, in a hash set.
class LabelProbe {
 public:
  LabelProbe(int label_length, std::string packed_labels);

  /// Same answer as IsLabelLine(line, label_length, packed_labels).
  bool IsLabelLine(std::string_view line) const {
    const std::size_t l = label_length_;
    // The usual probe: the first L characters of a line of at least L.
    if (probes_ && line.size() >= l && !(line.size() == l + 1 && line[l] == ' ')) {
      return probes_->Find(MakeLabelKey(line.data(), l, line.size())) >= 0;
    }
    return IsLabelLineBySearch(line);
  }

 private:
  bool IsLabelLineBySearch(std::string_view line) const;

  std::size_t label_length_;
  std::string packed_labels_;
  std::optional<LabelKeyMap> probes_;  // none when L is 0 or too long for keys
};

}  // namespace citeweld
