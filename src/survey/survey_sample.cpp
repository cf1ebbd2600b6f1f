#include "survey/survey_sample.h"

#include "tags/formats.h"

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
bool IsFileHeader(std::string_view tag) {
  for (const LayoutFormat& format : Formats()) {
    for (const std::string_view header : format.file_header) {
      if (tag == header) return true;
    }
  }
  return false;
}

}  // namespace

std::string ChooseOpeningTag(const SurveySample& sample, const TagLayout& layout) {
  std::vector<std::pair<std::string, std::size_t>> starts;  // in order of first start
  bool after_gap = true;
  for (const SurveySample::Line& line : sample.Lines()) {
    // A record starts at a tag line after a blank line with no untagged
    // text between, or at the line after an end tag.
    const bool label = layout.IsTagLine(line.shape);
    const std::string_view tag = label ? TagOf(line.shape, line.Head()) : std::string_view();
    if (label && after_gap) {
      if (IsFileHeader(tag)) continue;  // the block's records begin after it
      auto it = std::find_if(starts.begin(), starts.end(),
                             [&](const auto& entry) { return entry.first == tag; });
      if (it == starts.end()) {
        starts.emplace_back(tag, 1);
      } else {
        ++it->second;
      }
    }
    after_gap = line.shape.kind == LineKind::kBlank || (label && tag == kCommonEndTag);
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
