/*
 * Tests a line for a label by hashing its first bytes instead of searching the packed labels. The
 * constructor fills an open-addressing table once; lookups then only read it. Label lengths
 * outside 1 to 16 and oddly shaped lines go to the free function IsLabelLine.
 */
#include "convert/label_probe.h"

#include <utility>

#include "convert/clean_up_pass.h"

namespace citeweld {

namespace {

std::size_t Hash(const LabelKey& key) {
  const std::uint64_t mixed =
      key.low * 0x9e3779b97f4a7c15u ^ (key.high + 0x632be59bd9b4e019u) * 0xc2b2ae3d27d4eb4fu;
  return static_cast<std::size_t>(mixed ^ (mixed >> 29));
}

}  // namespace

LabelProbe::LabelProbe(int label_length, std::string packed_labels)
    : label_length_(label_length < 0 ? 0 : static_cast<std::size_t>(label_length)),
      packed_labels_(std::move(packed_labels)) {
  if (label_length_ == 0 || label_length_ > 16) return;  // always the slow path
  // A power of two lets the mask replace a modulo, and the spare slots ensure that a search meets
  // an empty one. 40 packed bytes give 128 slots.
  std::size_t size = 16;
  while (size < 2 * packed_labels_.size()) size *= 2;
  slots_.resize(size);
  mask_ = size - 1;
  // Each offset counts, not just label boundaries: "ABCABD" with length 3 stores "BCA", "CAB" and
  // "ABD".
  for (std::size_t i = 1; i + label_length_ <= packed_labels_.size(); ++i) {
    const std::string_view probe(packed_labels_.data() + i, label_length_);
    // A probe that matches at the first position is never a label.
    if (std::string_view(packed_labels_).starts_with(probe)) continue;
    const LabelKey key = MakeLabelKey(probe.data(), label_length_, label_length_);
    std::size_t slot = Hash(key) & mask_;
    while (slots_[slot].used && !(slots_[slot].key == key)) slot = (slot + 1) & mask_;
    slots_[slot] = {key, true};
  }
}

bool LabelProbe::Contains(const LabelKey& key) const {
  for (std::size_t slot = Hash(key) & mask_; slots_[slot].used; slot = (slot + 1) & mask_) {
    if (slots_[slot].key == key) return true;
  }
  return false;
}

bool LabelProbe::IsLabelLine(std::string_view line) const {
  const std::size_t l = label_length_;
  // Shorter lines, and lines of exactly the label length plus one trailing blank, take the slow
  // path.
  const bool plain_probe = line.size() >= l && !(line.size() == l + 1 && line[l] == ' ');
  if (!plain_probe || slots_.empty()) {
    return citeweld::IsLabelLine(line, static_cast<int>(l), packed_labels_);
  }
  return Contains(MakeLabelKey(line.data(), l, line.size()));
}

}  // namespace citeweld
