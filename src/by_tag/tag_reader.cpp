#include "by_tag/tag_reader.h"

#include <new>

#include "engine/pass_settings.h"
#include "files/failure.h"

namespace citeweld {
namespace {

// Where the text of a tag line's value begins in the line.
std::size_t DataStart(std::string_view line, const TagLine& tagged) {
  std::size_t start = static_cast<std::size_t>(tagged.data.data() - line.data());
  if (tagged.data.empty()) return line.size();
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  return start;
}

}  // namespace

TagReader::TagReader(TextReader& text, const TagLayout& layout,
                     const std::vector<std::string>& listed)
    : text_(text),
      layout_(layout),
      tags_(listed.size() + kFirstLeftOutRoom),
      room_(listed.size() + kFirstLeftOutRoom),
      listed_(static_cast<int>(listed.size())) {
  for (std::size_t i = 0; i < listed.size(); ++i) tags_.Set(KeyOf(listed[i]), static_cast<int>(i));
  listed_names_ = listed;
  opening_ = KeyOf(layout_.opening_tag);
  has_end_ = !layout_.end_tag.empty();
  refer_ = layout_.RecordsByBlankLines();
  if (has_end_) end_ = KeyOf(layout_.end_tag);
}

bool TagReader::Next(TaggedRecord& record) {
  try {
    return ReadRecord(record);
  } catch (Failure& failure) {
    // A limit passed: the line the reader was reading, or the record's first.
    if (failure.Limit == PassedLimit::kLine && failure.Line == 0) failure.Line = counts_.lines + 1;
    if (failure.Limit == PassedLimit::kRecord) failure.Line = record.first_line;
    throw;
  }
}

bool TagReader::ReadRecord(TaggedRecord& record) {
  record.text.clear();
  record.values.clear();
  record.lines.clear();
  record.closed = false;
  if (skip_) SkipToOpening();
  if (have_pending_) StartRecord(record);
  while (!ended_part_ && !text_.AtEnd()) {
    const std::uint64_t start = base_ + text_.Position();
    if (start >= until_ && !past_until_) {
      // Past the part's end, where an opening line ends it: such a line,
      // the next part's to read, is read only as far as its tag.
      past_until_ = true;
      text_.KeepOnlyHeads(kSkippedHead, [this](std::string_view head) { return !Opens(head); });
    }
    std::string_view line = text_.ReadTextLine();
    ++counts_.lines;
    if (SkipByteOrderMark(line)) ++counts_.byte_order_marks;
    const LineShape shape = ShapeOf(line, line.size());
    TagLine tagged;
    if (SplitTagLine(line, shape, layout_, tagged)) {
      const LabelKey key = KeyInLine(tagged.tag);
      // Refer records begin at the first tag line after a blank line.
      if (refer_ ? !in_record_ : key == opening_) {
        if (start >= until_) {
          // The next part's first record: not this part's line.
          --counts_.lines;
          ended_part_ = true;
          break;
        }
        Pend(line, tagged, start);
        if (in_record_) {
          FinishRecord(record);
          return true;
        }
        StartRecord(record);
        continue;
      }
      if (!in_record_) {
        ++counts_.lines_outside;
        continue;
      }
      TagValue(record, tagged, key, DataStart(line, tagged));
      if (has_end_ && key == end_) {
        record.closed = true;
        FinishRecord(record);
        return true;
      }
    } else if (shape.kind == LineKind::kBlank) {
      if (BlankLineEnds(record)) return true;
    } else if (!in_record_) {
      ++counts_.lines_outside;
    } else {
      Continue(record, line);
    }
  }
  if (!in_record_) return false;
  FinishRecord(record);
  return true;
}

// A blank line: it ends a refer record (true, the record finished); in
// other layouts it breaks the value it is in.
bool TagReader::BlankLineEnds(TaggedRecord& record) {
  if (!in_record_) return false;
  if (tracking_) Track(record, TaggedRecord::LineRole::kBlank, -1);
  if (!refer_) {
    open_.broken = true;
    return false;
  }
  record.closed = true;
  FinishRecord(record);
  return true;
}

// Passes over the lines before the part's first opening line, which is
// then the pending one; a part with none before its end holds nothing.
// Lines before `from_` are passed over unread, no further than `until_`
// (a line that runs past it leaves the part without a record); later
// lines are kept whole only when they are opening lines.
void TagReader::SkipToOpening() {
  skip_ = false;
  text_.KeepOnlyHeads(kSkippedHead, [this](std::string_view head) { return Opens(head); });
  while (!text_.AtEnd()) {
    const std::uint64_t start = base_ + text_.Position();
    if (start >= until_) break;  // so the first opening line from `from_` is past the end too
    if (start < from_) {
      if (text_.SkipLine(until_ - base_)) continue;
      // Inside a line that runs past the part: the reader may read no more.
      text_.KeepOnlyHeads(0);
      ended_part_ = true;
      return;
    }
    std::string_view line = text_.ReadTextLine();
    SkipByteOrderMark(line);
    TagLine tagged;
    if (!ReadTagLine(line, layout_, tagged) || !(KeyInLine(tagged.tag) == opening_)) continue;
    counts_.lines = 1;
    Pend(line, tagged, start);
    text_.KeepOnlyHeads(0);
    return;
  }
  text_.KeepOnlyHeads(0);
  ended_part_ = !text_.AtEnd();
}

// True when the line that `head` begins is an opening line.
bool TagReader::Opens(std::string_view head) const {
  SkipByteOrderMark(head);
  TagLine tagged;
  return ReadTagLine(head, layout_, tagged) && KeyInLine(tagged.tag) == opening_;
}

// An opening line read: it begins the next record.
void TagReader::Pend(std::string_view line, const TagLine& tagged, std::uint64_t offset) {
  pending_line_ = counts_.lines;
  pending_offset_ = offset;
  pending_tag_.assign(tagged.tag);
  pending_data_.assign(tagged.data);
  pending_data_start_ = DataStart(line, tagged);
  have_pending_ = true;
  text_.LetGoOfLongLine();  // the line is copied
}

void TagReader::StartRecord(TaggedRecord& record) {
  have_pending_ = false;
  in_record_ = true;
  record.first_line = pending_line_;
  record.offset = pending_offset_;
  tentative_.clear();
  tentative_lines_.clear();
  untagged_after_blank_ = 0;
  const TagLine opening{pending_tag_, pending_data_};
  TagValue(record, opening, refer_ ? KeyOf(pending_tag_) : opening_, pending_data_start_);
  if (pending_data_.capacity() > kLongPending) std::string().swap(pending_data_);
}

void TagReader::FinishRecord(TaggedRecord& record) {
  in_record_ = false;
  text_.LetGoOfLongLine();  // the record holds its text
  ++counts_.records;
  if (!record.closed) {
    // No end tag closed the record: what followed a blank line is no value's.
    counts_.dropped_after_blank += untagged_after_blank_;
    for (const std::size_t i : tentative_lines_) {
      record.lines[i].tag = -1;
      record.lines[i].role = TaggedRecord::LineRole::kDropped;
    }
    for (const auto& [value, firm] : tentative_) record.values[value].length = firm;
  }
  // A tag line without text that no line continued holds no value.
  std::erase_if(record.values, [](const TaggedRecord::Value& v) { return v.length == 0; });
}

void TagReader::TagValue(TaggedRecord& record, const TagLine& line, const LabelKey& key,
                         std::size_t data_start) {
  open_ = Open();
  // Tags come in runs (MH, AU): the last one is looked up once.
  if (!(key == last_key_) || last_index_ < 0) {
    last_key_ = key;
    last_index_ = tags_.Find(key);
    if (last_index_ < 0) last_index_ = LeftOutEntry(line.tag, key);
  }
  open_.tag = last_index_;
  if (tracking_) {
    const bool text = !Trimmed(line.data).empty();
    Track(record, text ? TaggedRecord::LineRole::kTagLine : TaggedRecord::LineRole::kEmptyTag,
          last_index_, data_start);
  }
  open_.one_per_line = layout_.OneValuePerLine(line.tag);
  if (last_index_ < 0 || last_index_ >= listed_) {
    // A tag left out; a tag line without text (an end tag's) holds no value.
    open_.left_out = last_index_ < 0 ? -1 : last_index_ - listed_;
    if (!Trimmed(line.data).empty()) {
      if (open_.left_out >= 0) {
        ++counts_.left_out[static_cast<std::size_t>(open_.left_out)].second;
      } else {
        ++counts_.left_out_further;
      }
    }
    return;
  }
  open_.field = last_index_;
  AddValue(record, open_.field, Trimmed(line.data), false);
}

void TagReader::Continue(TaggedRecord& record, std::string_view line) {
  if (open_.broken) ++untagged_after_blank_;
  if (tracking_) {
    if (open_.broken) tentative_lines_.push_back(record.lines.size());
    Track(record, TaggedRecord::LineRole::kContinuation, open_.tag, line.find_first_not_of(" \t"));
    if (!keep_text_) return;
  }
  if (open_.field < 0) {
    // Dropped with its tag; in one value per line, another value of it.
    if (open_.one_per_line && open_.left_out >= 0) {
      ++counts_.left_out[static_cast<std::size_t>(open_.left_out)].second;
    }
    return;
  }
  const std::string_view text = Trimmed(line);
  if (open_.one_per_line) {
    AddValue(record, open_.field, text, open_.broken);
    return;
  }
  TaggedRecord::Value& value = record.values[open_.value];
  if (open_.broken && !open_.tentative) {
    // The value as it stood before the blank line, in case no end tag
    // closes the record.
    tentative_.emplace_back(open_.value, value.length);
    open_.tentative = true;
  }
  if (record.text.size() + text.size() + 1 > max_record_) {
    throw LimitFailure(PassedLimit::kRecord, max_record_);
  }
  if (value.length > 0) {
    record.text += ' ';
    ++value.length;
  }
  record.text.append(text);
  value.length += text.size();
}

void TagReader::AddValue(TaggedRecord& record, int field, std::string_view text, bool tentative) {
  if (!keep_text_) return;
  if (record.text.size() + text.size() > max_record_) {
    throw LimitFailure(PassedLimit::kRecord, max_record_);
  }
  open_.value = record.values.size();
  record.values.push_back({static_cast<std::uint32_t>(field), record.text.size(), text.size()});
  record.text.append(text);
  if (tentative) tentative_.emplace_back(open_.value, 0);
}

void TagReader::Track(TaggedRecord& record, TaggedRecord::LineRole role, std::int32_t tag,
                      std::size_t data_start) {
  record.lines.push_back({counts_.lines, tag, role,
                          static_cast<std::uint16_t>(std::min<std::size_t>(data_start, 65535))});
}

const std::string& TagReader::TagName(int tag) const {
  static const std::string kNone;
  if (tag >= 0 && tag < listed_) return listed_names_[static_cast<std::size_t>(tag)];
  const std::size_t left_out = static_cast<std::size_t>(tag - listed_);
  if (tag >= listed_ && left_out < counts_.left_out.size()) return counts_.left_out[left_out].first;
  return kNone;
}

int TagReader::LeftOutEntry(std::string_view tag, const LabelKey& key) {
  if (counts_.left_out.size() >= TagReadingCounts::kMaxLeftOutTags) return -1;
  if (static_cast<std::size_t>(listed_) + counts_.left_out.size() >= room_) GrowTable();
  const int index = listed_ + static_cast<int>(counts_.left_out.size());
  tags_.Set(key, index);
  counts_.left_out.emplace_back(std::string(tag), 0);
  return index;
}

// The table of tags met, made for as many as there can be once the first
// ones fill it: most downloads have a few dozen tags.
void TagReader::GrowTable() {
  room_ = static_cast<std::size_t>(listed_) + TagReadingCounts::kMaxLeftOutTags;
  tags_ = LabelKeyMap(room_);
  for (int i = 0; i < listed_; ++i) tags_.Set(KeyOf(listed_names_[static_cast<std::size_t>(i)]), i);
  for (std::size_t j = 0; j < counts_.left_out.size(); ++j) {
    tags_.Set(KeyOf(counts_.left_out[j].first), listed_ + static_cast<int>(j));
  }
}

}  // namespace citeweld
