#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "dedup/author_key.h"
#include "dedup/field_keys.h"
#include "dedup/match_record.h"
#include "dedup/title_key.h"

namespace citeweld {

/// What the matcher keeps of one record, all of fixed size; the title's
/// words are kept apart, cut to kTitleBytes (RecordStore).
struct RecordKeys {
  /// The bytes of a title's folded words that are kept to compare.
  static constexpr std::size_t kTitleBytes = 128;
  enum Flag : std::uint8_t { kGeneric = 1, kNoticeFirst = 2, kNoticeLast = 4 };

  std::uint64_t title_hash = 0;     ///< TitleKey::hash; 0: no title
  std::uint64_t title_markers = 0;  ///< TitleKey::markers
  std::uint64_t title_ending = 0;   ///< TitleKey::ending
  std::uint64_t doi = 0;            ///< DoiKey
  std::uint64_t accession = 0;      ///< AccessionKey
  std::uint32_t pmid = 0;           ///< PmidKey
  std::uint32_t title_at = 0;       ///< where its kept words are in the store
  std::uint16_t title_length = 0;   ///< bytes of all its folded words (at most 65535)
  std::uint8_t title_kept = 0;      ///< bytes of them kept
  std::uint8_t title_words = 0;     ///< its words (at most 255)
  std::uint32_t volume = 0;         ///< VolumeKey
  std::uint32_t issue = 0;          ///< IssueKey
  PageKey pages;                    ///< PagesKey
  std::uint16_t year = 0;           ///< YearKey
  std::uint8_t kinds = 0;           ///< WorkKinds
  std::uint8_t flags = 0;           ///< Flag bits of the title
  AuthorKey author;                 ///< of the first author; none when the record has no authors

  bool HasTitle() const { return title_hash != 0; }
  bool Generic() const { return (flags & kGeneric) != 0; }
  /// True when the kept words are the whole title.
  bool WholeTitle() const { return title_kept == title_length; }
};

/// The keys of `record`; `title` is room for the title's words, reused
/// from one call to the next, and holds them afterwards.
RecordKeys MakeRecordKeys(const MatchRecord& record, TitleKey& title);

/// The keys of every record, in input order, and their titles' kept words,
/// in pages of fixed size, so that growing never copies what is kept.
class RecordStore {
 public:
  /// Adds a record's keys and keeps up to kTitleBytes of `words`.
  void Add(RecordKeys keys, std::string_view words);
  std::size_t Size() const { return size_; }
  const RecordKeys& operator[](std::size_t index) const {
    return pages_[index / kPageRecords][index % kPageRecords];
  }
  /// The kept words of a record's title.
  std::string_view Title(std::size_t index) const;
  /// Asks the processor for a record's keys, soon to be read.
  void Prefetch(std::size_t index) const { __builtin_prefetch(&(*this)[index]); }
  /// Asks for the kept words of a record whose keys are at hand.
  void PrefetchTitle(std::size_t index) const {
    const RecordKeys& keys = (*this)[index];
    if (keys.title_kept != 0) __builtin_prefetch(titles_[keys.title_at / kTitleBlock].get() + keys.title_at % kTitleBlock);
  }
  /// The bytes the store holds.
  std::size_t Bytes() const;

 private:
  void Keep(RecordKeys& keys, std::string_view words);
  static constexpr std::size_t kPageRecords = 4096;
  static constexpr std::size_t kTitleBlock = std::size_t{1} << 20;
  // Pages of records' keys, each made only as its record comes (RecordKeys
  // is trivially destroyed): no page is written twice.
  struct FreePage {
    void operator()(RecordKeys* page) const { ::operator delete(page); }
  };
  using Page = std::unique_ptr<RecordKeys[], FreePage>;
  std::vector<Page> pages_;
  std::vector<std::unique_ptr<char[]>> titles_;
  std::size_t size_ = 0;
  std::size_t title_used_ = kTitleBlock;  // in the last block
};

}  // namespace citeweld
