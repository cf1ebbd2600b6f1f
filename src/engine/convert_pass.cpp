/*
 * Turns the work file into quoted, comma-separated output, one line per record. Lines are skipped
 * until one starts a record; the builder then reads on from the same reader and fills FieldValues,
 * which is written out and emptied for the next record. LineCounter counts records here, not
 * lines. Statistics and the observer are optional and only watch. On a failure the output already
 * buffered is flushed before the exception goes on to the caller.
 */
#include "engine/convert_pass.h"

#include <cstring>
#include <new>

#include "engine/clean_up_pass.h"
#include "engine/record_builder.h"
#include "files/failure.h"

namespace citeweld {

namespace {

// One output line: every field in double quotes, commas between, CR LF.
void WriteRecord(LineWriter& output, const std::vector<std::string>& fields) {
  // With no fields the size below would still come to 1, a byte that the loop never fills.
  if (fields.empty()) return;
  // Two quotes and a comma per field, CR LF instead of the last comma.
  std::size_t size = 3 * fields.size() + 1;
  // The size must match the bytes written exactly: the fields ab and an empty one give 3 * 2 + 1 +
  // 2 = 9, which is "ab","" and CR LF.
  for (const std::string& field : fields) size += field.size();
  if (char* out = output.Claim(size)) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      *out++ = '"';
      if (!fields[i].empty()) std::memcpy(out, fields[i].data(), fields[i].size());
      out += fields[i].size();
      *out++ = '"';
      if (i + 1 < fields.size()) {
        *out++ = ',';
      } else {
        *out++ = '\r';
        *out++ = '\n';
      }
    }
    return;
  }
  // Without a claimed block, the same bytes go out piece by piece.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    output.Write("\"");
    output.Write(fields[i]);
    if (i + 1 < fields.size()) {
      output.Write("\",");
    } else {
      output.Write("\"\r\n");
    }
  }
}

// Counts the record just built.
void Count(PassStats& stats, const RecordBuilder& builder, const std::vector<std::string>& fields) {
  ++stats.Records;
  if (builder.MetFirstLabelAgain()) {
    ++stats.MergedRecords;
    // Only the list of numbers is capped; the count above goes on. Records was already advanced,
    // so the first record is number 1.
    if (stats.MergedRecordNumbers.size() < PassStats::kMaxMergedNumbers) {
      stats.MergedRecordNumbers.push_back(stats.Records);
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].empty()) ++stats.EmptyFields[i];
  }
}

// The tags whose continuation lines were joined, in order of first appearance.
void NameJoinedStrayTags(PassStats& stats, const std::vector<bool>& joined) {
  for (std::size_t number = 0; number < joined.size(); ++number) {
    // The index in joined is the tag's number in Separators.
    if (!joined[number] || stats.StrayContinuationTags.size() >= PassStats::kMaxStrayTags) continue;
    stats.StrayContinuationTags.push_back(stats.Separators.Tag(static_cast<std::uint8_t>(number)));
  }
}

// After a failure: drop the half-built record and keep what was written.
void Abandon(LineWriter& output, std::vector<std::string>& fields) {
  // Swapping with a new string gives the memory back, which clear() need not do; that matters
  // after running out of it.
  for (std::string& field : fields) std::string().swap(field);
  try {
    output.Flush();
  } catch (const Failure&) {
    // The failure that abandoned the pass is the one reported.
  }
}

}  // namespace

void ConvertPass(TextReader& work_file, LineWriter& output, const PassSettings& settings,
                 std::vector<std::string>& FieldValues, std::int16_t& LineCounter,
                 Progress show, PassStats* stats) {
  LineCounter = 0;
  // Resizing keeps texts the caller left in the vector, so they are cleared as well.
  FieldValues.resize(settings.LabelList.size());
  for (std::string& field : FieldValues) field.clear();
  try {
    RecordBuilder builder(work_file, settings, FieldValues);
    if (stats != nullptr) {
      builder.WatchLastField();
      builder.CountStrayLines(*stats);
      stats->EmptyFields.assign(FieldValues.size(), 0);
    }
    while (!work_file.AtEnd()) {
      const std::string_view line = work_file.ReadTextLine();
      // Comes before the test below so that skipped lines are noted too.
      if (stats != nullptr) builder.NoteLine(line);
      if (!builder.StartsRecord(line)) continue;
      FieldObserver* observer = stats != nullptr ? stats->Observer : nullptr;
      if (observer != nullptr) observer->RecordStarts(builder.CurrentLine());
      builder.Build(line);
      if (observer != nullptr) observer->RecordEnds(builder.LastLineNumber());
      if (stats != nullptr) Count(*stats, builder, FieldValues);
      WriteRecord(output, FieldValues);
      // Count and WriteRecord both read the texts, so they are emptied only now.
      for (std::string& field : FieldValues) field.clear();
      LineCounter = NextCount(LineCounter);
      if (show) show(LineCounter);
    }
    output.Flush();
    // Reached only after a successful flush; a pass that fails adds no names.
    if (stats != nullptr) NameJoinedStrayTags(*stats, builder.JoinedStrayTags());
  } catch (const std::bad_alloc&) {
    Abandon(output, FieldValues);
    throw Failure(error_number::kOutOfMemory);
  } catch (...) {
    Abandon(output, FieldValues);
    throw;
  }
}

}  // namespace citeweld
