#include "survey/survey_sample.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace citeweld {

void SurveySample::AddLine(const ScannedLine& line, const LineShape& shape) {
  Line kept;
  kept.length = static_cast<std::uint32_t>(std::min<std::uint64_t>(line.length, UINT32_MAX));
  kept.shape = shape;
  kept.head_size = static_cast<std::uint8_t>(std::min(line.head.size(), kHeadBytes));
  std::copy_n(line.head.data(), kept.head_size, kept.head);
  // Where the text ends, for a copy of the line that keeps only its head.
  std::size_t end = line.head.size();
  if (line.length > end && !line.all_blank_beyond_head) {
    end = kTextFurther;
  } else {
    while (end > 0 && (line.head[end - 1] == ' ' || line.head[end - 1] == '\t')) --end;
  }
  kept.text_end = static_cast<std::uint8_t>(std::min<std::size_t>(end, kTextFurther));
  lines_.push_back(kept);
}

namespace {

// Tags that stand once at the start of a file, before its first record:
// the name of the export and its version.
bool IsFileHeader(std::string_view tag) { return tag == "FN" || tag == "VR"; }

}  // namespace

std::string ChooseOpeningTag(const SurveySample& sample, const Layout& layout) {
  std::vector<std::pair<std::string, std::size_t>> starts;  // in order of first start
  bool after_gap = true;
  for (const SurveySample::Line& line : sample.Lines()) {
    const bool label = layout.IsLabel(line.shape);
    if (label && after_gap) {
      const std::string tag(TagOf(line.shape, line.Head()));
      if (IsFileHeader(tag)) continue;  // the block's records begin after it
      auto it = std::find_if(starts.begin(), starts.end(),
                             [&](const auto& entry) { return entry.first == tag; });
      if (it == starts.end()) {
        starts.emplace_back(tag, 1);
      } else {
        ++it->second;
      }
    }
    if (label) after_gap = false;
    if (line.shape.kind == LineKind::kBlank) after_gap = true;
  }
  std::string best;
  std::size_t most = 0;
  for (const auto& [tag, count] : starts) {
    if (count > most) {
      best = tag;
      most = count;
    }
  }
  return best;
}

}  // namespace citeweld
