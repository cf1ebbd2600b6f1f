#pragma once

#include <memory>
#include <string>
#include <vector>

#include "by_tag/record_writers.h"

namespace citeweld {

/// A line of a RIS record and the named field it comes from.
struct RisLine {
  const char* tag;
  const char* field;
  bool each;   ///< one line per value
  bool pages;  ///< SP and EP, from a page range
};

/// RIS, for reference managers and screening tools: one record per row of
/// named fields, CR LF, UTF-8. TY from the type (JOUR when it is unknown),
/// one AU line per author, PY, TI, T2 (the source), VL, IS, SP and EP from
/// the pages, DO, AB, one KW line per keyword, SN, PB, UR, the id as ID,
/// then ER; a field that is not among `fields` is not written.
class RisWriter : public RecordWriter {
 public:
  RisWriter(ByteSink& sink, std::vector<std::string> fields);
  RisWriter(std::string& rows, std::vector<std::string> fields);
  void Write(const TaggedRecord& record) override;
  std::unique_ptr<RecordWriter> RowsInto(std::string& rows) const override;

 private:
  void Line(std::string& out, const char* tag, std::string_view text);
  void Lines(std::string& out, const RisLine& line, const TaggedRecord& record, int field);
  int Field(const char* name) const;

  std::vector<int> at_;  // by RIS line, the field it comes from (-1 none)
  std::string joined_;   // a field's values, joined
};

/// The RIS type for the type text of any family ("Journal Article",
/// "Proceedings Paper", "CHAP"): the text itself when it is a RIS type
/// already, JOUR when it is unknown.
std::string RisType(std::string_view type);

}  // namespace citeweld
