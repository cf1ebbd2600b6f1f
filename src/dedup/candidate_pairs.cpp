#include "dedup/candidate_pairs.h"

#include <algorithm>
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

// The bytes neighbours in the order of titles share at least to be paired.
constexpr std::size_t kSharedStart = 8;

// A title's first eight bytes as a number that sorts as they do.
std::uint64_t Head(std::string_view words) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    head = (head << 8) | (i < words.size() ? static_cast<unsigned char>(words[i]) : 0u);
  }
  return head;
}

// True when two heads agree on their first `bytes` (0 to 8).
bool SameStart(std::uint64_t a, std::uint64_t b, std::size_t bytes) {
  return bytes == 0 || (a ^ b) >> (8 * (8 - bytes)) == 0;
}

void TitleNeighbours(const RecordStore& store, const std::function<void(std::uint32_t, std::uint32_t)>& visit) {
  struct Entry {
    std::uint64_t head;
    std::uint32_t record;
  };
  std::vector<Entry> order;
  order.reserve(store.Size());
  for (std::uint32_t i = 0; i < store.Size(); ++i) {
    if (store[i].HasTitle() && !store[i].Generic()) order.push_back({Head(store.Title(i)), i});
  }
  std::sort(order.begin(), order.end(), [&](const Entry& x, const Entry& y) {
    if (x.head != y.head) return x.head < y.head;
    const std::string_view a = store.Title(x.record);
    const std::string_view b = store.Title(y.record);
    if (a != b) return a < b;
    const std::uint32_t ax = AuthorYear(store[x.record]);
    const std::uint32_t ay = AuthorYear(store[y.record]);
    return ax != ay ? ax < ay : x.record < y.record;
  });
  // Titles that part within their first bytes are alike, if at all, at
  // their end, which the key of their last words finds; past the first such
  // neighbour, the titles after it part as early.
  for (std::size_t p = 0; p < order.size(); ++p) {
    const std::string_view title = store.Title(order[p].record);
    for (std::size_t q = p + 1; q < order.size() && q <= p + kCandidateWindow; ++q) {
      const std::string_view next = store.Title(order[q].record);
      const std::size_t shared = std::min({title.size(), next.size(), kSharedStart});
      if (!SameStart(order[p].head, order[q].head, shared)) break;
      visit(std::min(order[p].record, order[q].record), std::max(order[p].record, order[q].record));
    }
  }
}

// The key of one kind a record has for SharedKeys, or 0.
std::uint64_t KeyOfKind(const RecordKeys& keys, int kind) {
  switch (kind) {
    case 0: return keys.doi;
    case 1: return keys.pmid;
    case 2: return keys.accession;
    case 3: return keys.Generic() ? 0 : keys.title_ending;
    default: return PlaceKey(keys);
  }
}

void SharedKeys(const RecordStore& store, int kind, const std::function<void(std::uint32_t, std::uint32_t)>& visit) {
  std::vector<KeyEntry> entries;
  {
    std::size_t count = 0;
    for (std::uint32_t i = 0; i < store.Size(); ++i) count += KeyOfKind(store[i], kind) != 0 ? 1 : 0;
    entries.clear();
    entries.reserve(count);
    for (std::uint32_t i = 0; i < store.Size(); ++i) {
      const std::uint64_t key = KeyOfKind(store[i], kind);
      if (key != 0) entries.push_back({key, AuthorYear(store[i]), i});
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
}

}  // namespace

void ForEachCandidatePair(const RecordStore& store, int order,
                          const std::function<void(std::uint32_t, std::uint32_t)>& visit) {
  if (order == 0) {
    TitleNeighbours(store, visit);
  } else {
    SharedKeys(store, order - 1, visit);
  }
}

}  // namespace citeweld
