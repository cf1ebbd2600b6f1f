/*
 * Builds a record that owns its strings from one line of text, and hands its fields over as the
 * MatchRecord the matcher takes. A field without "=" or with an unknown tag throws, so a slip in a
 * test's text does not pass as a field left out.
 */
#include "dedup/owned_record.h"

#include <stdexcept>
#include <utility>

namespace citeweld {

MatchRecord OwnedRecord::View() const {
  MatchRecord record;
  record.id = id;
  record.title = title;
  record.year = year;
  record.first_author = first_author;
  record.authors = authors;
  record.source = source;
  record.volume = volume;
  record.issue = issue;
  record.pages = pages;
  record.doi = doi;
  record.pmid = pmid;
  record.type = type;
  record.format = format;
  return record;
}

OwnedRecord MadeUp(std::string_view fields) {
  OwnedRecord record;
  while (!fields.empty()) {
    // Without a bar, substr takes all that is left and the loop ends: "id=1|ti=A" gives "id=1",
    // then "ti=A".
    const std::size_t bar = fields.find('|');
    const std::string_view field = fields.substr(0, bar);
    fields = bar == std::string_view::npos ? std::string_view() : fields.substr(bar + 1);
    const std::size_t equals = field.find('=');
    if (equals == std::string_view::npos) throw std::invalid_argument("no = in " + std::string(field));
    const std::string_view tag = field.substr(0, equals);
    const std::string text(field.substr(equals + 1));
    if (tag == "n") {
      record.authors = std::stoul(text);
      continue;
    }
    // A count from n= wins in either order: after "n=3" this leaves 3, and a later "n=3" replaces
    // the 1.
    if (tag == "au" && record.authors == 0) record.authors = 1;
    // A new field needs a row here and a line in View, or the matcher never gets it.
    const std::pair<std::string_view, std::string OwnedRecord::*> tags[] = {
        {"id", &OwnedRecord::id},     {"ti", &OwnedRecord::title},  {"py", &OwnedRecord::year},
        {"au", &OwnedRecord::first_author}, {"so", &OwnedRecord::source}, {"vl", &OwnedRecord::volume},
        {"is", &OwnedRecord::issue},  {"sp", &OwnedRecord::pages},  {"do", &OwnedRecord::doi},
        {"pm", &OwnedRecord::pmid},   {"ty", &OwnedRecord::type},   {"fmt", &OwnedRecord::format}};
    bool known = false;
    for (const auto& [name, member] : tags) {
      if (name == tag) {
        record.*member = text;
        known = true;
      }
    }
    if (!known) throw std::invalid_argument("unknown field " + std::string(tag));
  }
  return record;
}

}  // namespace citeweld
