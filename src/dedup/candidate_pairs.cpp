#include "dedup/candidate_pairs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "dedup/key_hash.h"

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

struct KeyEntry {
  std::uint64_t key;
  std::uint32_t order;  // AuthorYear
  std::uint32_t record;
  bool operator<(const KeyEntry& other) const {
    return std::tie(key, order, record) < std::tie(other.key, other.order, other.record);
  }
};

void TitleNeighbours(const RecordStore& store, const std::function<void(std::uint32_t, std::uint32_t)>& visit) {
  std::vector<std::uint32_t> order;
  for (std::uint32_t i = 0; i < store.Size(); ++i) {
    if (store[i].HasTitle() && !store[i].Generic()) order.push_back(i);
  }
  std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    const std::string_view a = store.Title(x);
    const std::string_view b = store.Title(y);
    if (a != b) return a < b;
    const std::uint32_t ax = AuthorYear(store[x]);
    const std::uint32_t ay = AuthorYear(store[y]);
    return ax != ay ? ax < ay : x < y;
  });
  for (std::size_t p = 0; p < order.size(); ++p) {
    for (std::size_t q = p + 1; q < order.size() && q <= p + kCandidateWindow; ++q) {
      visit(std::min(order[p], order[q]), std::max(order[p], order[q]));
    }
  }
}

void SharedKeys(const RecordStore& store, const std::function<void(std::uint32_t, std::uint32_t)>& visit) {
  std::vector<KeyEntry> entries;
  for (std::uint32_t i = 0; i < store.Size(); ++i) {
    const RecordKeys& keys = store[i];
    const std::uint32_t order = AuthorYear(keys);
    // Each kind of key salted apart, so that no two kinds meet.
    const std::uint64_t kinds[] = {keys.doi, keys.pmid == 0 ? 0 : MixBits(keys.pmid ^ 0x5EED0001u),
                                   keys.accession, keys.Generic() ? 0 : keys.title_ending, PlaceKey(keys)};
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
      if (kinds[k] != 0) entries.push_back({MixBits(kinds[k] + k), order, i});
    }
  }
  std::sort(entries.begin(), entries.end());
  for (std::size_t run = 0; run < entries.size();) {
    std::size_t end = run + 1;
    while (end < entries.size() && entries[end].key == entries[run].key) ++end;
    for (std::size_t p = run; p < end; ++p) {
      for (std::size_t q = p + 1; q < end && q <= p + kCandidateWindow; ++q) {
        visit(std::min(entries[p].record, entries[q].record), std::max(entries[p].record, entries[q].record));
      }
    }
    run = end;
  }
}

}  // namespace

void ForEachCandidatePair(const RecordStore& store, const std::function<void(std::uint32_t, std::uint32_t)>& visit) {
  TitleNeighbours(store, visit);
  SharedKeys(store, visit);
}

}  // namespace citeweld
