#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "by_tag/record_writers.h"
#include "fields/field_plan.h"

namespace citeweld {

/// Makes the named fields of a download's records, as its plan says: each
/// value its tag's whole text, but for years, page ranges and DOIs, which
/// are rewritten (and counted when they cannot be read).
class FieldMapper : public RecordMapper {
 public:
  /// `first_record`: the number the download's first record gets.
  explicit FieldMapper(FieldPlan plan, std::uint64_t first_record = 1);

  const TaggedRecord* Map(const TaggedRecord& record, std::uint64_t row,
                          WrittenCounts& counts) override;
  std::unique_ptr<RecordMapper> Clone() const override;

 private:
  // The values of `tag` in the record, in file order.
  const std::vector<std::uint32_t>& ValuesOf(int tag) const {
    return by_tag_[static_cast<std::size_t>(tag)];
  }
  // The first source with a value, or null.
  const FieldPlan::Source* FirstWithValue(const FieldPlan::Field& field,
                                          const TaggedRecord& record) const;
  void Add(std::uint32_t field, std::string_view text);
  void AddValues(std::uint32_t field, const TaggedRecord& record, int tag);
  void AddAuthors(std::uint32_t field, const TaggedRecord& record, const FieldPlan::Source& source);
  // A year, pages or DOI: false when the value could not be read.
  bool AddRead(std::uint32_t field, const TaggedRecord& record, const FieldPlan::Field& plan);

  std::shared_ptr<const FieldPlan> plan_;
  std::uint64_t next_record_;
  std::vector<std::vector<std::uint32_t>> by_tag_;
  TaggedRecord out_;
};

}  // namespace citeweld
