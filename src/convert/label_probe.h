#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/label_key.h"

namespace citeweld {

/// The label-line test of pass one (see IsLabelLine) with the answers for
/// every L-character probe worked out beforehand: the probes that occur in
/// the packed labels first after their first character, in a hash set.
class LabelProbe {
 public:
  LabelProbe(int label_length, std::string packed_labels);

  /// Same answer as IsLabelLine(line, label_length, packed_labels).
  bool IsLabelLine(std::string_view line) const;

 private:
  bool Contains(const LabelKey& key) const;

  std::size_t label_length_;
  std::string packed_labels_;
  struct Slot {
    LabelKey key;
    bool used = false;
  };
  std::vector<Slot> slots_;  // open addressing, at most half full
  std::size_t mask_ = 0;
};

}  // namespace citeweld
