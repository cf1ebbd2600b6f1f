/*
 * Packs a record's keys into bytes, the fixed-size struct followed by the title's kept words, and
 * reads them back by a plain memory copy, so writer and reader must share one RecordKeys layout.
 */
#include "dedup/match_keys.h"

#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace citeweld {

static_assert(std::is_trivially_copyable_v<RecordKeys> && std::is_standard_layout_v<RecordKeys>,
              "keys are copied as bytes");

void MatchKeyMaker::Append(const MatchRecord& record, std::string& bytes) {
  RecordKeys keys = MakeRecordKeys(record, title_);
  keys.title_at = 0;  // where the store keeps the words: not yet known
  const std::size_t at = bytes.size();
  bytes.resize(at + sizeof keys);
  std::memcpy(bytes.data() + at, &keys, sizeof keys);
  bytes.append(title_.words, 0, keys.title_kept);
}

std::size_t MatchKeysSize(std::string_view bytes) {
  if (bytes.size() < sizeof(RecordKeys)) return 0;
  // Reads the title's length from its single byte, without copying the struct.
  return sizeof(RecordKeys) + static_cast<unsigned char>(bytes[offsetof(RecordKeys, title_kept)]);
}

RecordKeys ReadMatchKeys(std::string_view bytes, std::string_view& words) {
  const std::size_t size = MatchKeysSize(bytes);
  // Bytes beyond this record's size are allowed: another record's keys may follow.
  if (size == 0 || size > bytes.size()) throw std::invalid_argument("the keys of a record cut short");
  RecordKeys keys;
  std::memcpy(&keys, bytes.data(), sizeof keys);
  words = bytes.substr(sizeof keys, keys.title_kept);
  return keys;
}

}  // namespace citeweld
