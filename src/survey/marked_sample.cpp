#include "survey/marked_sample.h"

#include <algorithm>

#include "engine/label_key.h"

namespace citeweld {
namespace {

// Blanks of a blank or indented line kept in the marked sample: beyond the
// data column and two more, further blanks change nothing the passes decide.
constexpr std::uint32_t kBlanksKept = 40;

// The line as the passes and the reading by tag see it: its first `kept`
// bytes as they are, since pass one compares the first L + 1 of them with
// the packed labels (a continuation line's first letters too), pass two
// the first L, the last field's end the first C + 2 and the reading by tag
// the tag and where the data begins; then, for a longer line, a marker ("@")
// where it has more text and a blank where it has only blanks and tabs, so
// that its length and whether it has data there decide as before.
void AppendMarked(std::string& skeleton, const SurveySample::Line& line, std::size_t kept,
                  MarkedSample::Line& info) {
  if (line.shape.kind == LineKind::kBlank) {
    skeleton.append(std::min(line.length, kBlanksKept), ' ');
    skeleton += '\n';
    return;
  }
  // A tag's dash and the byte after it decide whether it is a tag line of
  // a dash: kept too, wherever the dash stands.
  std::size_t decides = kept;
  if (line.shape.kind == LineKind::kDashTag) decides = std::max<std::size_t>(kept, line.shape.width + 2u);
  if (line.shape.kind == LineKind::kSpacedTag || line.shape.kind == LineKind::kOther) {
    const std::string_view head(line.head, line.head_size);
    const std::size_t dash = head.find('-');
    if (dash != std::string_view::npos) decides = std::max(kept, dash + 2);
  }
  const std::size_t raw = std::min<std::size_t>({line.length, decides, line.head_size});
  skeleton.append(line.head, raw);
  std::size_t written = raw;
  if (line.length > written && line.head[0] == ' ' &&
      std::string_view(line.head, raw).find_first_not_of(' ') == std::string_view::npos) {
    // An indent longer than what is kept: its blanks, as far as they matter.
    const std::size_t blanks = std::min(line.shape.indent, kBlanksKept);
    if (blanks > written) skeleton.append(blanks - written, ' ');
    written = std::max<std::size_t>(written, blanks);
  }
  if (line.length > written) {
    if (line.text_end > written) {
      skeleton += '@';
      info.marked = true;
    } else {
      skeleton += ' ';
    }
  }
  skeleton += '\n';
}

int TagIndex(const std::vector<std::pair<LabelKey, int>>& keys, const LabelKey& key) {
  for (const auto& [k, index] : keys) {
    if (k == key) return index;
  }
  return -1;
}

// Per tag, the citations tried that have it.
std::vector<std::size_t> CitationsWith(const MarkedSample& m) {
  std::vector<std::size_t> citations_with(m.tags.size(), 0);
  std::vector<std::size_t> last_seen(m.tags.size(), static_cast<std::size_t>(-1));
  for (std::size_t c = 0; c < m.citations; ++c) {
    for (std::size_t l = m.first_line[c]; l < m.first_line[c + 1]; ++l) {
      const int tag = m.lines[l].label ? m.lines[l].tag : -1;
      if (tag >= 0 && last_seen[static_cast<std::size_t>(tag)] != c) {
        last_seen[static_cast<std::size_t>(tag)] = c;
        ++citations_with[static_cast<std::size_t>(tag)];
      }
    }
  }
  return citations_with;
}

}  // namespace

MarkedSample MarkSample(const SurveySample& sample, const TagLayout& layout, const TagTally& tally) {
  MarkedSample m;
  m.opening = tally.OpeningIndex();
  for (const TagRow& row : tally.Rows()) m.tags.push_back(row.tag);
  std::vector<std::pair<LabelKey, int>> keys;  // tags by their keys, for the label lines
  for (std::size_t i = 0; i < m.tags.size(); ++i) {
    keys.emplace_back(MakeLabelKey(m.tags[i].data(), m.tags[i].size(), m.tags[i].size()),
                      static_cast<int>(i));
  }
  const auto& all_lines = sample.Lines();
  // What the passes and the reading by tag decide from: the first C + 2
  // bytes (L + 1 where that is more), as far as the sample keeps them.
  const std::size_t kept =
      std::min(std::max<std::size_t>(static_cast<std::size_t>(layout.data_column) + 2,
                                     static_cast<std::size_t>(layout.label_length) + 1),
               SurveySample::kHeadBytes);
  std::size_t count = all_lines.size();
  m.lines.reserve(count);
  // Room for the longest marked line each (blanks kept, a marker, the line
  // end), made once: untouched room costs no memory, while a copy grown
  // step by step would leave its smaller copies behind in the heap.
  m.skeleton.reserve(count * (kBlanksKept + 16));
  std::vector<std::size_t> opening_end;
  int owner = -1;
  int citation = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const SurveySample::Line& line = all_lines[i];
    MarkedSample::Line& info = m.lines.emplace_back();
    info.kind = line.shape.kind;
    if (layout.IsTagLine(line.shape)) {
      info.label = true;
      info.tag = static_cast<std::int16_t>(TagIndex(keys, TagKey(line.head, line.shape.tag_length)));
      owner = info.tag;
      if (info.tag >= 0 && info.tag == m.opening) {
        info.opening = true;
        ++citation;
        m.first_line.push_back(i);
      }
    } else if (line.shape.kind != LineKind::kIndented) {
      owner = -1;
    }
    info.owner = static_cast<std::int16_t>(owner);
    info.citation = citation;
    AppendMarked(m.skeleton, line, kept, info);
    if (info.opening) {
      opening_end.push_back(m.skeleton.size());
      // The opening line after the last citation tried is the last line needed.
      if (m.first_line.size() > MarkedSample::kMaxCitations) {
        count = i + 1;
        break;
      }
    }
  }
  const bool whole = sample.Whole() && count == all_lines.size();
  // A sample cut short ends inside its last citation: that one is not
  // tried, and its opening line stays as the line that follows the last.
  const std::size_t stored = m.first_line.size();
  m.citations = whole ? stored : (stored > 0 ? stored - 1 : 0);
  m.citations = std::min(m.citations, MarkedSample::kMaxCitations);
  m.cut.resize(m.citations + 1);
  for (std::size_t c = 0; c <= m.citations; ++c) {
    m.cut[c] = c < stored ? opening_end[c] : m.skeleton.size();
  }
  m.first_line.push_back(m.lines.size());
  m.citations_with = CitationsWith(m);
  return m;
}

}  // namespace citeweld
