#include "dedup/candidate_pairs.h"

#include <algorithm>
#include <string_view>
#include <tuple>

#include "dedup/key_hash.h"
#include "dedup/sorted_parts.h"

namespace citeweld {
namespace {

// The first author and the year, to order records within a title or key.
std::uint32_t AuthorYear(const RecordKeys& keys) {
  const std::uint64_t family = MixBits(HashMore(kHashStart, keys.author.Family()));
  return static_cast<std::uint32_t>((family >> 44) << 12) | (keys.year & 0xFFFu);
}

// Where a record stands in print: first author, year, volume, start page.
std::uint64_t PlaceKey(const RecordKeys& keys) {
  if (keys.author.family_length == 0 || keys.year == 0 || keys.volume == 0 || keys.pages.start == 0) return 0;
  std::uint64_t hash = HashMore(kHashStart ^ 0x91, keys.author.Family());
  const std::uint32_t numbers[] = {keys.year, keys.volume, keys.pages.start, keys.pages.letters};
  hash = HashMore(hash, std::string_view(reinterpret_cast<const char*>(numbers), sizeof numbers));
  return MixBits(hash) | 1;
}

// The key of one kind (order 1 to 5) a record shares, or 0.
std::uint64_t KeyOfOrder(const RecordKeys& keys, int order) {
  switch (order) {
    case 1: return keys.doi;
    case 2: return keys.pmid;
    case 3: return keys.accession;
    case 4: return keys.Generic() ? 0 : keys.title_ending;
    default: return PlaceKey(keys);
  }
}

// Eight bytes of a title from `at` as a number that sorts as they do.
std::uint64_t Head(std::string_view words, std::size_t at) {
  std::uint64_t head = 0;
  for (std::size_t i = at; i < at + 8; ++i) {
    head = (head << 8) | (i < words.size() ? static_cast<unsigned char>(words[i]) : 0u);
  }
  return head;
}

// Entries visited by one task, at most.
constexpr std::size_t kPartEntries = 4096;

}  // namespace

CandidateOrder::CandidateOrder(const RecordStore& store, int order, WorkThreads& threads)
    : store_(store), titles_(order == 0) {
  Gather(store, order, threads);
  const std::size_t parts = std::max<std::size_t>((entries_.size() + kPartEntries - 1) / kPartEntries, 1);
  for (std::size_t p = 0; p <= parts; ++p) bounds_.push_back(entries_.size() * p / parts);
}

// The entries of the order's records, gathered and sorted in parts of the
// records side by side, then merged. Titles sort by their kept words (the first sixteen
// bytes as numbers, which sort as the words do), keys by their value;
// then both by first author and year, then input order.
void CandidateOrder::Gather(const RecordStore& store, int order, WorkThreads& threads) {
  const auto less = [this](const Entry& x, const Entry& y) {
    if (x.key != y.key) return x.key < y.key;
    if (x.more != y.more) return x.more < y.more;
    if (titles_) {
      const std::string_view a = store_.Title(x.record);
      const std::string_view b = store_.Title(y.record);
      if (a != b) return a < b;
    }
    return std::tie(x.author_year, x.record) < std::tie(y.author_year, y.record);
  };
  const std::size_t n = store.Size();
  const std::size_t parts = std::min(threads.Size(), std::max<std::size_t>(n / kLeastPart, 1));
  std::vector<Items<Entry>> gathered(parts);
  threads.Run(parts, [&](std::size_t p) {
    Items<Entry>& entries = gathered[p];
    const std::uint32_t begin = static_cast<std::uint32_t>(n * p / parts);
    const std::uint32_t end = static_cast<std::uint32_t>(n * (p + 1) / parts);
    entries.reserve(end - begin);  // no more than one entry a record, however many have a key
    for (std::uint32_t i = begin; i < end; ++i) {
      const RecordKeys& keys = store[i];
      if (titles_) {
        if (!keys.HasTitle() || keys.Generic()) continue;
        const std::string_view words = store.Title(i);
        entries.push_back({Head(words, 0), Head(words, 8), AuthorYear(keys), i});
      } else if (const std::uint64_t key = KeyOfOrder(keys, order); key != 0) {
        entries.push_back({key, 0, AuthorYear(keys), i});
      }
    }
    std::sort(entries.begin(), entries.end(), less);
  });
  entries_ = MergeSortedParts(gathered, less, threads);
}

}  // namespace citeweld
