#include "engine/label_probe.h"

#include <utility>

#include "engine/clean_up_pass.h"

namespace citeweld {

LabelProbe::LabelProbe(int label_length, std::string packed_labels)
    : label_length_(label_length < 0 ? 0 : static_cast<std::size_t>(label_length)),
      packed_labels_(std::move(packed_labels)) {
  if (label_length_ == 0 || label_length_ > 16) return;  // always the direct search
  probes_.emplace(packed_labels_.size());
  for (std::size_t i = 1; i + label_length_ <= packed_labels_.size(); ++i) {
    const std::string_view probe(packed_labels_.data() + i, label_length_);
    // A probe that matches at the first position is never a label.
    if (std::string_view(packed_labels_).starts_with(probe)) continue;
    probes_->Set(MakeLabelKey(probe.data(), label_length_, label_length_), 1);
  }
}

bool LabelProbe::IsLabelLineBySearch(std::string_view line) const {
  return citeweld::IsLabelLine(line, static_cast<int>(label_length_), packed_labels_);
}

}  // namespace citeweld
