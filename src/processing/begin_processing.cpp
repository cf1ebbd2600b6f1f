#include "processing/begin_processing.h"

#include <array>
#include <charconv>
#include <optional>

#include "console/interrupted.h"
#include "engine/byte_order_mark.h"
#include "engine/clean_up_pass.h"
#include "engine/convert_pass.h"
#include "engine/line_writer.h"
#include "engine/pass_settings.h"
#include "engine/text_reader.h"
#include "files/failure.h"
#include "files/file_system.h"
#include "screen/status_line.h"

namespace citeweld {
namespace {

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

void ClearProgressBox(Screen& s) {
  s.SetReverseVideo();
  for (int row = 9; row <= 13; ++row) {
    s.MoveCursor(row, 18);
    s.WriteRepeated(' ', 44);
  }
}

void DrawProcessingScreen(Screen& s, const ConversionParameters& p) {
  // 62 is 80 less the 18 characters of the title; 16 for a 30-character name.
  DrawHeading(s, (62 - static_cast<int>(p.InputFileName.size())) / 2,
              "PROCESSING FILE:  " + p.InputFileName);
  s.SetWindow(3, 23);
  s.SetNormalVideo();
  s.ClearWindow();
}

// Shows a progress counter: the label and NumberText of the count at a
// fixed place. Counting goes up by one for every line, so the number is
// stepped in place and only the digits that changed go into the cells, and
// the label is written again only when it is not on screen in the selected
// colours; the cells and the cursor end up exactly as if the whole text were
// written every time, at a fraction of the cost.
class CounterLine {
 public:
  CounterLine(Console& console, int row, int column, std::string_view label)
      : screen_(console.screen()), row_(row), column_(column), label_(label) {}

  void Show(std::int16_t count) {
    // The usual case, kept small enough to inline: only the last digit
    // changes, up for positive counts, down towards 0 for negative ones.
    if (screen_.SelectedColour() == shown_colour_ && shown_ != INT16_MAX &&
        count == shown_ + 1 && count != 0) {
      char& last = digits_[length_ - 1];
      const bool up = count > 0;
      if (last != (up ? '9' : '0')) {
        last = static_cast<char>(last + (up ? 1 : -1));
        shown_ = count;
        const int end_column = column_ + static_cast<int>(label_.size() + length_);
        screen_.PutCell(row_, end_column - 1, static_cast<std::uint8_t>(last),
                        static_cast<std::uint8_t>(shown_colour_));
        screen_.MoveCursor(row_, end_column);
        return;
      }
    }
    ShowStepped(count);
  }

 private:
  // A carry or borrow: the changed digits go into their cells; a number that
  // gets longer or shorter, a new sign or new colours: the whole text.
  [[gnu::noinline]] void ShowStepped(std::int16_t count) {
    const std::uint8_t colour = screen_.SelectedColour();
    const int number_column = column_ + static_cast<int>(label_.size());
    if (colour == shown_colour_ && shown_ != INT16_MAX && count == shown_ + 1 && count != 0) {
      const char wrap_from = count > 0 ? '9' : '0';
      const char wrap_to = count > 0 ? '0' : '9';
      std::size_t i = length_;
      while (i > 1 && digits_[i - 1] == wrap_from) digits_[--i] = wrap_to;
      if (i > 1) {
        digits_[i - 1] = static_cast<char>(digits_[i - 1] + (count > 0 ? 1 : -1));
        if (!(count < 0 && i == 2 && digits_[1] == '0')) {
          shown_ = count;
          screen_.PutText(row_, number_column + static_cast<int>(i) - 1,
                          std::string_view(digits_.data() + i - 1, length_ - i + 1), colour);
          screen_.MoveCursor(row_, number_column + static_cast<int>(length_));
          return;
        }
      }
    }
    char* end = digits_.data();
    if (count >= 0) *end++ = ' ';
    end = std::to_chars(end, digits_.data() + digits_.size(), count).ptr;
    length_ = static_cast<std::size_t>(end - digits_.data());
    if (colour != shown_colour_) {
      screen_.MoveCursor(row_, column_);
      screen_.Write(label_);
    } else {
      screen_.MoveCursor(row_, number_column);
    }
    screen_.Write(std::string_view(digits_.data(), length_));
    shown_colour_ = colour;
    shown_ = count;
  }

  Screen& screen_;
  int row_;
  int column_;
  std::string_view label_;
  std::array<char, 8> digits_{};  // NumberText of the count shown
  std::size_t length_ = 0;
  std::int16_t shown_ = 0;
  int shown_colour_ = -1;  // colour of the text on screen; -1: nothing shown yet
};

bool NameIsBlank(const std::string& name) {
  return name.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

bool WorkFileClashes(const ConversionParameters& p) {
  if (NameIsBlank(p.WorkFileName)) return false;
  const bool input = !NameIsBlank(p.InputFileName) && SameFile(p.InputFileName, p.WorkFileName);
  const bool output = !NameIsBlank(p.OutputFileName) && SameFile(p.OutputFileName, p.WorkFileName);
  return input || output;
}

namespace {

// Pass one: the download into the work file, lines counted on screen.
void RunPassOne(Console& console, SharedState& state, const PassSettings& settings,
                bool& work_file_made) {
  ConversionParameters& p = state.Parameters;
  InputFile download = InputFile::Open(p.InputFileName);
  OutputFile work_file = OutputFile::Create(p.WorkFileName);
  work_file_made = true;
  DownloadText text(download);
  LineWriter writer(work_file);
  CounterLine counter(console, 12, 25, "Processing Line Number: ");
  CleanUpPass(text.reader(), writer, settings, state.LineCounter, [&](std::int16_t n) {
    counter.Show(n);
    // Lines come by the million; the refresh timer needs a look only now
    // and then (records, below, are few enough to look at every one).
    if ((n & 15) == 0) console.RefreshSoon();
  });
  download.Close();
  work_file.Close();
}

// Pass two: the work file into the output, records counted on screen.
void RunPassTwo(Console& console, SharedState& state, const PassSettings& settings) {
  ConversionParameters& p = state.Parameters;
  Screen& s = console.screen();
  InputFile work_file = InputFile::Open(p.WorkFileName);
  std::optional<OutputFile> emptied;
  std::optional<ReplacementFile> replacement;
  ByteSink& output = AtPlace(ErrorPlace::kOutputCreation, [&]() -> ByteSink& {
    // An output that is the download itself replaces it only once
    // complete, so that a failed second pass leaves the download alone.
    if (SameFile(p.InputFileName, p.OutputFileName)) {
      return replacement.emplace(ReplacementFile::Create(p.OutputFileName));
    }
    return emptied.emplace(OutputFile::Create(p.OutputFileName));
  });
  ClearProgressBox(s);
  s.MoveCursor(10, 19);
  s.Write("SECOND PASS:  CONVERTING TO DELIMITED FILE");
  TextReader reader(work_file);
  LineWriter writer(output);
  CounterLine counter(console, 12, 26, "Processing Record Number: ");
  ConvertPass(reader, writer, settings, p.FieldValues, state.LineCounter, [&](std::int16_t n) {
    counter.Show(n);
    s.SetNormalVideo();
    console.RefreshSoon();
  });
  work_file.Close();
  if (replacement) {
    replacement->Commit();
  } else {
    emptied->Close();
  }
}

}  // namespace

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

  const PassSettings settings(p.LabelList, p.LabelLength, p.DataColumn);
  bool work_file_made = false;
  try {
    RunPassOne(console, state, settings, work_file_made);
    RunPassTwo(console, state, settings);
  } catch (const Interrupted&) {
    // The work file is the program's own and as large as the download: it
    // goes with a run that Ctrl-C or an end signal cut short. A partial
    // output stays, as after any failure.
    if (work_file_made) {
      try {
        DeleteFile(p.WorkFileName);
      } catch (const Failure&) {
      }
    }
    throw;
  }
  DeleteFile(p.WorkFileName);
  s.MoveCursor(15, 30);
  s.WriteLine("Processing Complete");
  p.ProcessingFinished = true;
  s.SetWindow(25, 25);
  WaitForAnyKey(console);
  s.MoveCursor(25, 1);
  s.WriteRepeated(' ', 80);
  s.SetNormalVideo();
  s.SetWindow(3, 23);
}

}  // namespace citeweld
