/*
 * Runs a conversion from start to finish on the console. Missing or clashing parameters are
 * refused on the status line before either pass starts; otherwise the first pass cleans up the
 * input into the work file and the second turns that into the delimited output. The passes share
 * one settings object and one line counter, and report progress through callbacks that redraw a
 * counter. The work file is deleted once both have returned.
 */
#include "convert/begin_processing.h"

#include <array>
#include <charconv>

#include "app/status_line.h"
#include "convert/clean_up_pass.h"
#include "convert/convert_pass.h"
#include "convert/line_writer.h"
#include "convert/pass_settings.h"
#include "convert/text_reader.h"
#include "errors/failure.h"
#include "errors/file_system.h"

namespace citeweld {
namespace {

constexpr std::uint8_t kRule = 196;  // ─

// A status-line refusal: nothing is opened or written.
void Refuse(Console& console, const char* message) {
  Screen& s = console.screen();
  s.SetWindow(25, 25);
  ClearStatusLine(s);
  s.MoveCursor(25, 1);
  s.Write(message);
  WaitForAnyKey(console);
  s.SetNormalVideo();
}

// Leaves reverse video selected, which the pass titles written straight afterwards rely on. The
// box covers rows 9 to 13, columns 18 to 61.
void ClearProgressBox(Screen& s) {
  s.SetReverseVideo();
  for (int row = 9; row <= 13; ++row) {
    s.MoveCursor(row, 18);
    s.WriteRepeated(' ', 44);
  }
}

void DrawProcessingScreen(Screen& s, const ConversionParameters& p) {
  s.SetNormalVideo();
  s.SetWindow(1, 23);
  s.ClearWindow();
  // 62 is 80 less the 18 characters of the title; 16 for a 30-character name.
  s.MoveCursor(1, (62 - static_cast<int>(p.InputFileName.size())) / 2);
  s.SetReverseVideo();
  s.Write("PROCESSING FILE:  ");
  s.Write(p.InputFileName);
  s.SetNormalVideo();
  s.MoveCursor(2, 1);
  s.WriteRepeated(kRule, 80);
  s.SetWindow(25, 25);
  ClearStatusLine(s);
  s.SetWindow(3, 23);
  s.SetNormalVideo();
  s.ClearWindow();
}

// Shows a progress counter: the label and NumberText of the count at a
// fixed place. The label is written again only when it is not already on
// screen in the selected colours, so that the screen costs little per line;
// the cells end up exactly as if the whole text were written every time.
class CounterLine {
 public:
  CounterLine(Console& console, int row, int column, std::string_view label)
      : screen_(console.screen()), row_(row), column_(column), label_(label) {}

  void Show(std::int16_t count) {
    // The longest text is "-32768", six characters, so to_chars cannot run out of room.
    std::array<char, 8> digits;
    char* end = digits.data();
    // A blank takes the place of the sign: 7 becomes " 7" and -5 stays "-5".
    if (count >= 0) *end++ = ' ';
    end = std::to_chars(end, digits.data() + digits.size(), count).ptr;
    const std::string_view number(digits.data(), static_cast<std::size_t>(end - digits.data()));
    if (label_colour_ != screen_.SelectedColour()) {
      screen_.MoveCursor(row_, column_);
      screen_.Write(label_);
      label_colour_ = screen_.SelectedColour();
    } else {
      screen_.MoveCursor(row_, column_ + static_cast<int>(label_.size()));
    }
    screen_.Write(number);
  }

 private:
  Screen& screen_;
  int row_;
  int column_;
  // A view, not a copy, so the text must outlive the counter; the callers pass literals.
  std::string_view label_;
  int label_colour_ = -1;  // colour the label was last written in; -1: not yet
};

bool NameIsBlank(const std::string& name) {
  return name.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

// The work file is created anew and deleted at the end, so it must not be the input or output
// file. Blank names are never compared, and a blank work file name counts as no clash.
bool WorkFileClashes(const ConversionParameters& p) {
  if (NameIsBlank(p.WorkFileName)) return false;
  const bool input = !NameIsBlank(p.InputFileName) && SameFile(p.InputFileName, p.WorkFileName);
  const bool output = !NameIsBlank(p.OutputFileName) && SameFile(p.OutputFileName, p.WorkFileName);
  return input || output;
}

void BeginProcessing(Console& console, SharedState& state) {
  ConversionParameters& p = state.Parameters;
  if (!ParametersEntered(p)) {
    Refuse(console, "INCOMPLETE PARAMETERS ENTERED");
    return;
  }
  if (WorkFileClashes(p)) {
    Refuse(console, "WORK FILE WOULD OVERWRITE INPUT OR OUTPUT FILE");
    return;
  }
  Screen& s = console.screen();
  DrawProcessingScreen(s, p);
  ClearProgressBox(s);
  s.MoveCursor(10, 25);
  s.Write("FIRST PASS:  CLEANING UP FILE  ");
  s.SetNormalVideo();

  const PassSettings settings{p.LabelLength, p.DataColumn, p.LabelList, p.PackedLabels};
  {
    InputFile download = InputFile::Open(p.InputFileName);
    OutputFile work_file = OutputFile::Create(p.WorkFileName);
    TextReader reader(download);
    LineWriter writer(work_file);
    CounterLine counter(console, 12, 25, "Processing Line Number: ");
    CleanUpPass(reader, writer, settings, state.LineCounter, [&](std::int16_t n) {
      counter.Show(n);
      console.RefreshSoon();
    });
    download.Close();
    work_file.Close();
  }
  {
    InputFile work_file = InputFile::Open(p.WorkFileName);
    // Created only after the first pass has returned, so a failure thrown there leaves an earlier
    // output file alone.
    OutputFile output = AtPlace(ErrorPlace::kOutputCreation,
                                [&] { return OutputFile::Create(p.OutputFileName); });
    ClearProgressBox(s);
    s.MoveCursor(10, 19);
    s.Write("SECOND PASS:  CONVERTING TO DELIMITED FILE");
    TextReader reader(work_file);
    LineWriter writer(output);
    CounterLine counter(console, 12, 26, "Processing Record Number: ");
    ConvertPass(reader, writer, settings, p.FieldValues, state.LineCounter, [&](std::int16_t n) {
      counter.Show(n);
      // The box was drawn in reverse video, so the first count appears reversed and later ones
      // normal. The colour change makes the second count write the label again; from the third on
      // only the number is written.
      s.SetNormalVideo();
      console.RefreshSoon();
    });
    work_file.Close();
    output.Close();
  }
  DeleteFile(p.WorkFileName);
  s.MoveCursor(15, 30);
  s.WriteLine("Processing Complete");
  // Refusals return earlier and leave this flag as it was.
  p.ProcessingFinished = true;
  s.SetWindow(25, 25);
  WaitForAnyKey(console);
  s.MoveCursor(25, 1);
  s.WriteRepeated(' ', 80);
  s.SetNormalVideo();
  s.SetWindow(3, 23);
}

}  // namespace citeweld
