/*
 * Reduces a record to fixed-size keys and stores them, with the first bytes of the title's folded
 * words, in memory that stays put as more records come. MakeRecordKeys leaves those words in the
 * caller's TitleKey, from where they go to Add beside the keys. Add places the words first,
 * because the keys it then copies into a page must already hold their position, which Title
 * follows back.
 */
#include "dedup/record_keys.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace citeweld {

RecordKeys MakeRecordKeys(const MatchRecord& record, TitleKey& title) {
  RecordKeys keys;
  MakeTitleKey(record.title, title);
  keys.title_hash = title.hash;
  keys.title_markers = title.markers;
  keys.title_ending = title.ending;
  // Capped before the cast: a length of 65664 would otherwise wrap to 128, equal title_kept, and
  // make WholeTitle true for a cut title.
  keys.title_length = static_cast<std::uint16_t>(std::min<std::size_t>(title.words.size(), 0xFFFF));
  keys.title_kept = static_cast<std::uint8_t>(std::min(title.words.size(), RecordKeys::kTitleBytes));
  keys.title_words = static_cast<std::uint8_t>(std::min<std::uint32_t>(title.word_count, 0xFF));
  keys.flags = static_cast<std::uint8_t>((title.generic ? RecordKeys::kGeneric : 0) |
                                         (title.notice_first ? RecordKeys::kNoticeFirst : 0) |
                                         (title.notice_last ? RecordKeys::kNoticeLast : 0));
  keys.doi = DoiKey(record.doi);
  keys.pmid = PmidKey(record.pmid);
  keys.accession = AccessionKey(record.id, record.format);
  keys.year = YearKey(record.year);
  keys.volume = VolumeKey(record.volume);
  keys.issue = IssueKey(record.issue);
  keys.pages = PagesKey(record.pages);
  keys.kinds = WorkKinds(record.type, record.format);
  keys.author = MakeAuthorKey(record.first_author);
  return keys;
}

void RecordStore::Add(RecordKeys keys, std::string_view words) {
  words = words.substr(0, keys.title_kept);
  if (words.empty()) {
    keys.title_at = 0;
  } else {
    Keep(keys, words);
  }
  if (size_ % kPageRecords == 0) {
    // Room only: each record's keys are made in it as it comes.
    Page page(static_cast<RecordKeys*>(::operator new(kPageRecords * sizeof(RecordKeys))));
    pages_.push_back(std::move(page));
  }
  new (&pages_.back()[size_ % kPageRecords]) RecordKeys(keys);
  ++size_;
}

void RecordStore::Keep(RecordKeys& keys, std::string_view words) {
  // Words are not split across blocks, so Title can return one view; title_used_ starts at
  // kTitleBlock, which makes the first title open a block.
  if (title_used_ + words.size() > kTitleBlock) {
    // title_at has 32 bits, so a 4096th block of 1 MiB is refused.
    if (titles_.size() * kTitleBlock >= (std::size_t{1} << 32) - kTitleBlock) {
      throw std::length_error("too many records to match for duplicates");
    }
    titles_.push_back(std::make_unique_for_overwrite<char[]>(kTitleBlock));
    title_used_ = 0;
  }
  std::memcpy(titles_.back().get() + title_used_, words.data(), words.size());
  // Block number and offset in one: offset 5 in the second block is 1048581, which Title divides
  // again.
  keys.title_at = static_cast<std::uint32_t>((titles_.size() - 1) * kTitleBlock + title_used_);
  title_used_ += words.size();
}

std::string_view RecordStore::Title(std::size_t index) const {
  const RecordKeys& keys = (*this)[index];
  if (keys.title_kept == 0) return {};
  return {titles_[keys.title_at / kTitleBlock].get() + keys.title_at % kTitleBlock, keys.title_kept};
}

std::size_t RecordStore::Bytes() const {
  return pages_.size() * kPageRecords * sizeof(RecordKeys) + titles_.size() * kTitleBlock;
}

}  // namespace citeweld
