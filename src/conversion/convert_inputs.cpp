/*
 * Opens a download and, where it cannot be read twice, copies it into a spool that Input() then
 * returns in its place.
 */
#include "conversion/convert_inputs.h"

#include "files/file_names.h"

namespace citeweld {

ConvertInput::ConvertInput(const std::string& name)
    : name_(name), file_(InputFile::OpenNamed(name)) {}

std::string ConvertInput::Shown() const { return ShownName(name_); }

const std::string& ConvertInput::SurveyPath(ProgressLine* progress) {
  // A second call returns the same name and copies nothing again.
  if (!survey_path_.empty()) return survey_path_;
  if (IsStandardStream(name_) || !file_.IsRegular()) {
    if (progress != nullptr) {
      ProgressSource counted(file_, *progress);
      progress->StartPass(0, nullptr, nullptr);
      spool_.emplace(counted, Shown());
      progress->Erase();
    } else {
      spool_.emplace(file_, Shown());
    }
    // The copy has consumed the source, so from here on reading goes through the spool.
    file_.Close();
    survey_path_ = spool_->Path();
  } else {
    survey_path_ = name_;
  }
  return survey_path_;
}

void ConvertInput::SurveyDone() {
  // Without a spool there is nothing to remove.
  if (spool_) spool_->Remove();
}

}  // namespace citeweld

namespace citeweld {

Utf16 ConvertInput::Utf16Order() {
  // The answer is kept, so a later call does not look at the input again, even when it was kNone.
  if (!utf16_) {
    InputFile& input = Input();
    utf16_ = Utf16::kNone;
    if (input.IsRegular() && !IsStandardStream(name_)) {
      FileRange head(input, input.Position(), input.Position() + input.BytesLeft());
      utf16_ = DetectUtf16In(head);
    }
  }
  return *utf16_;
}

}  // namespace citeweld
