#include "survey/marked_sample.h"

#include <algorithm>

#include "engine/label_key.h"

namespace citeweld {
namespace {

// Blanks of a blank or indented line kept in the marked sample: beyond the
// data column and two more, further blanks change nothing the passes decide.
constexpr std::uint32_t kBlanksKept = 40;

// A byte kept in the marked copy: what the passes may compare with a label
// (capitals, digits, blanks, a refer tag's "%") and the dash of a tag line,
// which the reading by tag looks for. Every other byte becomes '~', which
// no tag holds, so that no marker can be mistaken.
char Sanitized(char c) {
  return ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '%')
             ? c
             : '~';
}

void AppendMarker(std::string& skeleton, std::size_t line) {
  char digits[24];
  char* const end = digits + sizeof digits;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + line % 10);
    line /= 10;
  } while (line > 0);
  *--p = '@';
  skeleton.append(p, static_cast<std::size_t>(end - p));
}

// The line as the passes see it, its data replaced by a marker.
void AppendMarked(std::string& skeleton, const SurveySample::Line& line, std::size_t number,
                  std::size_t data_column, MarkedSample::Line& info) {
  if (line.shape.kind == LineKind::kBlank) {
    skeleton.append(std::min(line.length, kBlanksKept), ' ');
  } else if (line.head_size > 0 && line.head[0] == ' ') {
    skeleton.append(std::min(line.shape.indent, kBlanksKept), ' ');
    AppendMarker(skeleton, number);
    info.marked = true;
  } else {
    const std::size_t keep = line.length >= data_column ? data_column - 1 : line.length;
    for (std::size_t k = 0; k < keep && k < line.head_size; ++k) skeleton += Sanitized(line.head[k]);
    if (line.length >= data_column) {
      AppendMarker(skeleton, number);
      info.marked = true;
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

MarkedSample MarkSample(const SurveySample& sample, const Layout& layout, const TagTally& tally) {
  MarkedSample m;
  m.opening = tally.OpeningIndex();
  for (const TagRow& row : tally.Rows()) m.tags.push_back(row.tag);
  std::vector<std::pair<LabelKey, int>> keys;  // tags by their keys, for the label lines
  for (std::size_t i = 0; i < m.tags.size(); ++i) {
    keys.emplace_back(MakeLabelKey(m.tags[i].data(), m.tags[i].size(), m.tags[i].size()),
                      static_cast<int>(i));
  }
  const auto& all_lines = sample.Lines();
  const std::size_t data_column = static_cast<std::size_t>(layout.DataColumn());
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
    if (layout.IsLabel(line.shape)) {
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
    AppendMarked(m.skeleton, line, i, data_column, info);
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
