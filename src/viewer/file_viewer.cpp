#include "viewer/file_viewer.h"

#include <algorithm>
#include <optional>

#include "screen/status_line.h"
#include "engine/text_reader.h"
#include "files/failure.h"
#include "files/file_system.h"
#include "ui/field_editor.h"

namespace citeweld {
namespace {

constexpr int kPageBudget = 17;      // counted rows per page
constexpr int kRowWidth = 80;

const Key kEscKey = Key::Char(ascii::kEsc);
const Key kHomeKey = Key::Extended(pc::kHome);
const Key kPgUpKey = Key::Extended(pc::kPgUp);
const Key kEndKey = Key::Extended(pc::kEnd);
const Key kPgDnKey = Key::Extended(pc::kPgDn);

class Viewer {
 public:
  Viewer(Console& console, SharedState& state)
      : console_(console), s_(console.screen()), state_(state) {}

  void DrawScreen();
  // Asks for a name until one is given; false when the user leaves with Esc.
  bool AskForName();
  void Load();
  void Page();

 private:
  int Rows(int line) const {
    return 1 + static_cast<int>(Line(line).size() / kRowWidth);
  }
  const std::string& Line(int index) const {
    return state_.ViewerLines[static_cast<std::size_t>(index)];
  }
  void WriteLine(int index) {
    s_.SetNormalVideo();
    s_.WriteLine(Line(index));
  }
  // Waits for a key and acts on it; false after Esc.
  bool KeyHandler();
  void BlankStatusLine() {
    s_.MoveCursor(25, 1);
    s_.WriteRepeated(' ', 80);
  }

  Console& console_;
  Screen& s_;
  SharedState& state_;
  std::optional<InputFile> file_;
  int NextLine = 1;
  int EndLine = 1;
  int RowsUsed = 0;
  int LinesShown = 0;
};

void Viewer::DrawScreen() {
  DrawHeading(s_, 30, "FILE VIEWING UTILITY");
  state_.EndOfViewedFile = false;
}

bool Viewer::AskForName() {
  for (;;) {
    s_.SetNormalVideo();
    s_.SetWindow(3, 23);
    s_.ClearWindow();
    state_.ViewFileName = std::string(30, ' ');
    s_.MoveCursor(6, 1);
    s_.Write("Name of file to view: ");
    FieldEditor(console_, state_, 6, 25, "", state_.ViewFileName, "");
    const int code = state_.EditExitCode;
    if (code == edit_exit::kEnter) {
      ContinueOrQuitPrompt(console_, state_);  // Q does not come back
      continue;
    }
    if (code == edit_exit::kEsc || code == edit_exit::kEsc + edit_exit::kChanged) {
      CloseEveryOpenFile();
      return false;
    }
    return true;
  }
}

void Viewer::Load() {
  s_.SetWindow(25, 25);
  s_.MoveCursor(25, 1);
  s_.SetReverseVideo();
  s_.Write("VIEWING FILE: " + state_.ViewFileName);
  s_.SetNormalVideo();
  AtPlace(ErrorPlace::kViewerLoad, [&] {
    file_.emplace(InputFile::Open(state_.ViewFileName));
    s_.SetWindow(3, 23);
    s_.ClearWindow();
    // Lines of a load that failed earlier must not show up in this file.
    for (std::string& line : state_.ViewerLines) std::string().swap(line);
    TextReader reader(*file_, std::size_t{1} << 20, kViewerTextLimit);
    std::size_t text_size = 0;
    int k = 1;
    while (!reader.AtEnd()) {
      const std::string_view line = reader.ReadTextLine();
      if (k > state_.ViewerCapacity) throw Failure(error_number::kSubscriptOutOfRange);
      text_size += line.size();
      if (text_size > kViewerTextLimit) throw Failure(error_number::kOutOfMemory);
      state_.ViewerLines[static_cast<std::size_t>(k)] = line;
      ++k;
    }
    EndLine = k;
  });
}

void Viewer::Page() {
  NextLine = 1;
  RowsUsed = 0;
  LinesShown = 0;
  for (;;) {
    // Build the page: lines while the budget of counted rows lasts.
    bool end_of_file = false;
    for (;;) {
      if (NextLine >= EndLine) {
        end_of_file = true;
        break;
      }
      RowsUsed += Rows(NextLine);
      if (RowsUsed > kPageBudget) break;
      WriteLine(NextLine);
      ++LinesShown;
      ++NextLine;
    }
    s_.SetWindow(25, 25);
    s_.SetReverseVideo();
    if (end_of_file) {
      state_.EndOfViewedFile = true;
      BlankStatusLine();
      s_.MoveCursor(25, 1);
      s_.Write("END OF FILE:  " + state_.ViewFileName);
    }
    if (!KeyHandler()) return;

    // A new page: its first line is written without being counted.
    RowsUsed = 0;
    LinesShown = 0;
    s_.SetWindow(3, 23);
    s_.SetNormalVideo();
    s_.ClearWindow();
    // End on a page that held no line asks for the entry at EndLine: the
    // empty entry after the last line. For a file that fills the store that
    // entry lies beyond it, and the last stored line opens the page instead.
    NextLine = std::clamp(NextLine, 1, state_.ViewerCapacity);
    WriteLine(NextLine);
    LinesShown = 1;
    ++NextLine;
  }
}

bool Viewer::KeyHandler() {
  s_.MoveCursor(25, 45);
  s_.Write("PgUp, PgDn, Home, End, ESC to Quit");
  const Key key = console_.ReadKey();
  if (key == kEscKey) {
    file_.reset();
    for (std::string& line : state_.ViewerLines) std::string().swap(line);
    s_.SetNormalVideo();
    s_.SetWindow(1, 25);
    return false;
  }
  if (key == kEndKey) {
    NextLine = EndLine - LinesShown;
  } else if (key == kPgUpKey) {
    if (state_.EndOfViewedFile) {
      state_.EndOfViewedFile = false;
      BlankStatusLine();
    }
    NextLine = std::max(NextLine - 2 * LinesShown, 1);
  } else if (key == kPgDnKey) {
    if (state_.EndOfViewedFile) NextLine = std::max(NextLine - LinesShown, 1);
  } else if (key == kHomeKey) {
    if (state_.EndOfViewedFile) {
      state_.EndOfViewedFile = false;
      BlankStatusLine();
    }
    NextLine = 1;
  } else {
    NextLine = NextLine - LinesShown;  // the same page again
  }
  return true;
}

}  // namespace

void FileViewer(Console& console, SharedState& state, ViewerStart start) {
  Viewer viewer(console, state);
  if (start == ViewerStart::kMenu) viewer.DrawScreen();
  if (!viewer.AskForName()) return;
  viewer.Load();
  viewer.Page();
}

}  // namespace citeweld
