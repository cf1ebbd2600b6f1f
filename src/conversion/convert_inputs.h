#pragma once

#include <optional>
#include <string>

#include "conversion/convert_progress.h"
#include "engine/utf16_text.h"
#include "files/input_file.h"
#include "files/spool.h"

namespace citeweld {

/// A download as `convert` reads it: open, and, when a survey must read it
/// first and it cannot be read twice (standard input, a pipe, a device),
/// copied into a spool that the survey reads by name and the conversion
/// reads after it. So every download is read from its source exactly once.
class ConvertInput {
 public:
  /// Opens `name` as a command line names it. Throws a Failure.
  explicit ConvertInput(const std::string& name);

  const std::string& Name() const { return name_; }
  /// The name for messages ("standard input" for "-").
  std::string Shown() const;

  /// A name the survey can read: the download's own, or the spool's, which
  /// is made here (the copy shown on `progress`, when given). Throws a
  /// Failure.
  const std::string& SurveyPath(ProgressLine* progress = nullptr);
  /// After the survey: the spool's name goes (its text stays readable).
  void SurveyDone();
  /// Makes sure the download can be read a second time, beside the
  /// conversion: copies it into the spool unless it is a regular file.
  void MakeRereadable(ProgressLine* progress) {
    SurveyPath(progress);
    SurveyDone();
  }

  /// What the conversion reads.
  InputFile& Input() { return spool_ ? spool_->Input() : file_; }
  /// The UTF-16 byte order that what the conversion reads begins with, when
  /// it is a regular file (read ahead of it; asked once); kNone otherwise,
  /// where a reading decodes as it goes.
  Utf16 Utf16Order();
  /// The download itself, as opened (for the same-file test).
  const InputFile& Opened() const { return file_; }

 private:
  std::string name_;
  InputFile file_;
  std::optional<Spool> spool_;
  std::string survey_path_;
  std::optional<Utf16> utf16_;
};

}  // namespace citeweld
