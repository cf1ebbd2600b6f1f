/*
 * Drives a full-screen entry form as a small state machine: Run edits one entry at a time, turns
 * the editor's exit code into a Group and moves to the next or previous entry by it. The shared
 * ConversionParameters hold both the typed text and the numbers read from it, so a later visit
 * starts from what was stored. A changed field count takes effect only once the data column is
 * accepted, when the label lists are rebuilt. Finish runs after the last label and derives the
 * packed labels and the work file name.
 */
#include "params/parameter_form.h"

#include <algorithm>

#include "screen/status_line.h"
#include "engine/number_text.h"
#include "engine/pass_settings.h"
#include "files/failure.h"
#include "files/file_system.h"
#include "ui/field_editor.h"

namespace citeweld {
namespace {


enum class Group { kForward, kBack, kStay, kAbandon };

// The remainder drops the kChanged part of the code, so a key gives the same group whether or not
// that part was added. Codes without a case here become kStay, which edits the same entry again.
Group GroupOf(int exit_code) {
  switch (exit_code % edit_exit::kChanged) {
    case edit_exit::kDown:
    case edit_exit::kShiftF2:
    case edit_exit::kFieldFull:
    case edit_exit::kEnter: return Group::kForward;
    case edit_exit::kUp: return Group::kBack;
    case edit_exit::kEsc: return Group::kAbandon;
    default: return Group::kStay;
  }
}

enum class Entry { kInputFile, kOutputFile, kFieldCount, kLabelLength, kDataColumn, kLabel };

// One pass through the form.
class Form {
 public:
  Form(Console& console, SharedState& state)
      : console_(console), s_(console.screen()), state_(state), p_(state.Parameters),
        pending_count_(p_.LastFieldIndex + 1) {}

  void DrawAll();
  void DrawPromptRows(int first_row);
  void Run();

 private:
  // Edits one entry; returns its exit group after the required-input test.
  Group Edit(int row, int column, std::string& text, const char* field_type);
  void Refuse(const char* message) { AcknowledgeStatusMessage(console_, message, false); }
  void FitLabelsToLength();
  void DrawLabelSection();
  int LabelRow(int i) const { return 18 + i % 5; }
  // Labels fill five rows downwards, then start a new column. With LabelLength 12, label index 7
  // lands on row 20, column 1 + 1 * 24 + 10 = 35; the 10 leaves room for the prompt before it.
  // Index 11 starts at column 59 and ends at 70, inside the 80 columns.
  int LabelColumn(int i) const { return 1 + (i / 5) * (p_.LabelLength + 12) + 10; }
  void Finish();

  Console& console_;
  Screen& s_;
  SharedState& state_;
  ConversionParameters& p_;
  int pending_count_;  // the count taken, in force once the lists are rebuilt
};

struct PromptRow {
  int row;
  const char* prompt;
  std::string ConversionParameters::*value;
};
// The rows here and column 25 must match the positions Run passes to Edit, or the editor would
// open beside the drawn value.
constexpr PromptRow kPromptRows[] = {
    {6, "Name of input file: ", &ConversionParameters::InputFileName},
    {8, "Name of output file: ", &ConversionParameters::OutputFileName},
    {10, "Number of fields: ", &ConversionParameters::FieldCountText},
    {12, "Field Label Length: ", &ConversionParameters::LabelLengthText},
    {14, "Beginning Data Column: ", &ConversionParameters::DataColumnText},
};

void Form::DrawAll() {
  p_.ProcessingFinished = false;
  state_.AnswerKey.clear();
  DrawHeading(s_, 28, "REFORMATTING PARAMETERS");
  s_.SetWindow(3, 23);
  s_.ClearWindow();
  DrawPromptRows(6);
}

void Form::DrawPromptRows(int first_row) {
  for (const PromptRow& r : kPromptRows) {
    if (r.row < first_row) continue;
    s_.SetNormalVideo();
    s_.MoveCursor(r.row, 1);
    s_.Write(r.prompt);
    s_.MoveCursor(r.row, 25);
    s_.SetReverseVideo();
    s_.Write(p_.*r.value);
    s_.SetNormalVideo();
  }
}

Group Form::Edit(int row, int column, std::string& text, const char* field_type) {
  for (;;) {
    FieldEditor(console_, state_, row, column, "", text, field_type);
    const int base = state_.EditExitCode % edit_exit::kChanged;
    const bool confirmed = base == edit_exit::kEnter || base == edit_exit::kDown;
    // Only Enter and Down are held to the required-input test, and a leading blank is what counts
    // as missing; the other forward exits skip it.
    if (confirmed && !text.empty() && text.front() == ' ') {
      ContinueOrQuitPrompt(console_, state_);  // Q does not come back
      continue;
    }
    return GroupOf(state_.EditExitCode);
  }
}

// Cuts or fills every label to LabelLength, so that labels typed before keep
// their text when only the length changes.
void Form::FitLabelsToLength() {
  for (std::string& label : p_.LabelList) {
    label.resize(static_cast<std::size_t>(p_.LabelLength), ' ');
  }
}

void Form::DrawLabelSection() {
  s_.SetNormalVideo();
  for (int row = 18; row <= 22; ++row) {
    s_.MoveCursor(row, 1);
    s_.WriteRepeated(' ', 80);
  }
  s_.MoveCursor(16, 1);
  s_.WriteRepeated(kRule, 80);
  s_.MoveCursor(16, 1);
  s_.Write("ENTER FIELD LABELS:");
  for (int i = 0; i <= p_.LastFieldIndex; ++i) {
    s_.SetNormalVideo();
    // "Field 12: " is exactly 10 characters, since NumberText puts a blank before a positive
    // number.
    s_.MoveCursor(LabelRow(i), LabelColumn(i) - 10);
    s_.Write("Field" + NumberText(static_cast<std::int16_t>(i + 1)) + ": ");
    s_.MoveCursor(LabelRow(i), LabelColumn(i));
    s_.SetReverseVideo();
    s_.Write(p_.LabelList[static_cast<std::size_t>(i)]);
  }
  s_.SetNormalVideo();
}

void Form::Finish() {
  const PassSettings settings(p_.LabelList, p_.LabelLength, p_.DataColumn);
  p_.LabelList = settings.LabelList;
  p_.PackedLabels = settings.PackedLabels;
  p_.WorkFileName = MakeWorkFileName(p_.InputFileName);
  CloseEveryOpenFile();
}

void Form::Run() {
  Entry entry = Entry::kInputFile;
  int label = 0;
  for (;;) {
    Group group = Group::kStay;
    switch (entry) {
      case Entry::kInputFile:
        group = Edit(6, 25, p_.InputFileName, "");
        if (group == Group::kForward) {
          // Opened and closed at once, just to find out whether it can be opened before the other
          // entries are typed.
          AtPlace(ErrorPlace::kInputCheck, [&] { InputFile::Open(p_.InputFileName).Close(); });
          entry = Entry::kOutputFile;
        }
        break;
      case Entry::kOutputFile:
        group = Edit(8, 25, p_.OutputFileName, "");
        if (group == Group::kForward) entry = Entry::kFieldCount;
        if (group == Group::kBack) entry = Entry::kInputFile;
        break;
      case Entry::kFieldCount:
        group = Edit(10, 25, p_.FieldCountText, "9");
        if (group == Group::kForward) {
          const int count = NumberFromEntry(p_.FieldCountText);
          if (count > kMaxLabels) {
            Refuse("Number of Fields limited to 12");
          } else if (count < 1) {
            Refuse("Number of Fields must be at least 1");
          } else {
            // LastFieldIndex must not move yet: LabelList still has its old size, and
            // ParametersEntered reads the label at that index, so an Esc before the rebuild could
            // leave it past the end.
            pending_count_ = count;
            entry = Entry::kLabelLength;
          }
        }
        if (group == Group::kBack) entry = Entry::kOutputFile;
        break;
      case Entry::kLabelLength:
        group = Edit(12, 25, p_.LabelLengthText, "9");
        if (group == Group::kForward) {
          const int length = NumberFromEntry(p_.LabelLengthText);
          if (length > kMaxLabelLength) {
            Refuse("Length of Field Labels Limited to 12");
          } else {
            p_.LabelLength = length;
            FitLabelsToLength();
            entry = Entry::kDataColumn;
          }
        }
        if (group == Group::kBack) entry = Entry::kFieldCount;
        break;
      case Entry::kDataColumn:
        group = Edit(14, 25, p_.DataColumnText, "9");
        if (group == Group::kForward) {
          const int column = NumberFromEntry(p_.DataColumnText);
          if (column < 1) {
            Refuse("Beginning Data Column must be at least 1");
            break;
          }
          p_.DataColumn = column;
          // An unchanged count keeps the labels already typed; going from 5 to 7 starts all seven
          // blank. The index and both lists change together, so LastFieldIndex stays the last
          // valid index of each.
          if (static_cast<int>(p_.LabelList.size()) != pending_count_) {
            p_.LastFieldIndex = pending_count_ - 1;
            const auto n = static_cast<std::size_t>(pending_count_);
            p_.LabelList.assign(n, std::string(static_cast<std::size_t>(p_.LabelLength), ' '));
            p_.FieldValues.assign(n, std::string());
          }
          DrawLabelSection();
          entry = Entry::kLabel;
          label = 0;
        }
        if (group == Group::kBack) entry = Entry::kLabelLength;
        break;
      case Entry::kLabel:
        group = Edit(LabelRow(label), LabelColumn(label),
                     p_.LabelList[static_cast<std::size_t>(label)], "");
        if (group == Group::kForward) {
          if (label == p_.LastFieldIndex) {
            Finish();
            return;
          }
          ++label;
        }
        if (group == Group::kBack) {
          if (label == 0) {
            entry = Entry::kDataColumn;
          } else {
            --label;
          }
        }
        break;
    }
    // Finish has not run here, so PackedLabels and WorkFileName keep their earlier values while
    // the entries stored so far remain.
    if (group == Group::kAbandon) {
      CloseEveryOpenFile();
      return;
    }
  }
}

}  // namespace

// Characters other than digits are passed over wherever they stand: " 7" and "7 " both give 7. The
// number must fit an int, as the form's two-character entries do.
int NumberFromEntry(const std::string& text) {
  int n = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  }
  return n;
}

std::string MakeWorkFileName(const std::string& input_file_name) {
  // The first dot decides, so "REFS.OLD.TXT" gives "REFS.TMP"; padding after a name without a dot
  // is cut, and an all-blank name gives just ".TMP".
  const auto dot = input_file_name.find('.');
  if (dot != std::string::npos) return input_file_name.substr(0, dot) + ".TMP";
  const auto end = input_file_name.find_last_not_of(' ');
  return input_file_name.substr(0, end == std::string::npos ? 0 : end + 1) + ".TMP";
}

// Every start runs from the input-file entry; the starts differ in what is drawn and reset first.
// The new Form takes pending_count_ afresh from LastFieldIndex, so a count not yet in force has to
// be confirmed again on the way through.
void ParameterForm(Console& console, SharedState& state, FormStart start) {
  Form form(console, state);
  if (start == FormStart::kMenu) form.DrawAll();
  if (start == FormStart::kPromptRedrawReentry) form.DrawPromptRows(8);
  form.Run();
}

}  // namespace citeweld
