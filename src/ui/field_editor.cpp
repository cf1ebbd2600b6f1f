#include "ui/field_editor.h"

#include <algorithm>

namespace citeweld {
namespace {

// One call of the editor.
class Edit {
 public:
  Edit(Console& console, SharedState& state, int row)
      : console_(console), s_(console.screen()), state_(state), row_(row) {}

  void Run(int column, const std::string& prompt, std::string& text, const std::string& field_type);

 private:
  void NormalColours() { s_.SetColours(state_.EditorNormalForeground, state_.EditorNormalBackground); }
  void FieldColours() { s_.SetColours(state_.EditorFieldForeground, state_.EditorFieldBackground); }
  std::uint8_t FieldColour() const {
    return MakeColour(state_.EditorFieldForeground, state_.EditorFieldBackground);
  }
  // The characters shown in cells from..to of the field's row (empty when
  // to < from).
  std::string Cells(int from, int to) const;
  void Show(const std::string& contents, int cursor_column);
  void ToggleInsert();
  // Enters an accepted character; true when it filled the field.
  bool Enter(std::uint8_t c);
  void Delete();
  // Reads the field back, selects normal colours and sets the exit code.
  void End(int base, std::string& text);

  Console& console_;
  Screen& s_;
  SharedState& state_;
  int row_;
  bool InsertMode = false;
  int TextChanged = 0;
  int FirstColumn = 1;
  int LastColumn = 0;
  int low_ = 32;
  int high_ = 126;
  bool ended_ = false;
};

std::string Edit::Cells(int from, int to) const {
  std::string cells;
  for (int c = std::max(from, 1); c <= std::min(to, kScreenColumns); ++c) {
    cells += static_cast<char>(s_.GlyphAt(row_, c));
  }
  return cells;
}

// Writes new field contents from the first cell, then places the cursor.
void Edit::Show(const std::string& contents, int cursor_column) {
  s_.PutText(row_, FirstColumn, contents, FieldColour());
  s_.MoveCursor(row_, cursor_column);
}

void Edit::Run(int column, const std::string& prompt, std::string& text,
               const std::string& field_type) {
  state_.EditExitCode = 0;
  const int width = static_cast<int>(text.size());
  NormalColours();
  s_.MoveCursor(row_, column);
  s_.ShowCursor(true);
  s_.Write(prompt);
  FirstColumn = s_.CursorColumn();
  LastColumn = std::min(FirstColumn + width - 1, kScreenColumns);
  if (field_type == "9") {
    low_ = '0';
    high_ = '9';
  } else if (field_type == "A") {
    low_ = 65;
    high_ = 122;
  }
  FieldColours();
  // The field never spills onto the next row: a field running past column 80
  // is cut there.
  Show(text.substr(0, static_cast<std::size_t>(std::max(LastColumn - FirstColumn + 1, 0))),
       FirstColumn);
  s_.ShowCursor(true);

  while (!ended_) {
    Key key = console_.ReadKey();
    key.code = UpperCaseByte(key.code);
    const int c = s_.CursorColumn();
    if (!key.extended) {
      if (key.code == ascii::kEnter) {
        End(edit_exit::kEnter, text);
      } else if (key.code == ascii::kBackspace) {
        if (c == FirstColumn) {
          End(edit_exit::kLeftEdge, text);
        } else {
          s_.MoveCursor(row_, c - 1);
          s_.Write(" ");
          s_.MoveCursor(row_, c - 1);
        }
      } else if (key.code == ascii::kEsc) {
        if (InsertMode) ToggleInsert();
        state_.EditExitCode = edit_exit::kEsc + TextChanged;
        NormalColours();
        return;
      } else if (key.code >= low_ && key.code <= high_) {
        if (Enter(key.code)) End(edit_exit::kFieldFull, text);
      }
      continue;
    }
    switch (key.code) {
      case pc::kDown: End(edit_exit::kDown, text); break;
      case pc::kUp: End(edit_exit::kUp, text); break;
      case pc::kPgDn: End(edit_exit::kPgDn, text); break;
      case pc::kPgUp: End(edit_exit::kPgUp, text); break;
      case pc::kShiftF2: End(edit_exit::kShiftF2, text); break;
      case pc::kLeft:
        if (c == FirstColumn) {
          End(edit_exit::kLeftEdge, text);
        } else {
          s_.MoveCursor(row_, c - 1);
        }
        break;
      case pc::kRight:
        if (c >= LastColumn) {
          End(edit_exit::kRightEdge, text);
        } else {
          s_.MoveCursor(row_, c + 1);
          if (c + 1 == LastColumn) End(edit_exit::kRightEdge, text);
        }
        break;
      case pc::kHome: s_.MoveCursor(row_, FirstColumn); break;
      case pc::kEnd: s_.MoveCursor(row_, LastColumn); break;
      case pc::kDel:
        Delete();
        TextChanged = edit_exit::kChanged;
        break;
      case pc::kIns: ToggleInsert(); break;
      default: break;  // ignored without a sound
    }
  }
}

bool Edit::Enter(std::uint8_t ch) {
  TextChanged = edit_exit::kChanged;
  const int c = s_.CursorColumn();
  if (!InsertMode) {
    s_.Write(std::string(1, static_cast<char>(ch)));
    if (c < LastColumn) return false;
    if (state_.BeepOnFullField) s_.Beep();
    return true;
  }
  // In insert mode typing never ends the edit; a field without cells takes
  // nothing in.
  if (LastColumn < FirstColumn) return false;
  if (c < LastColumn) {
    Show(Cells(FirstColumn, c - 1) + static_cast<char>(ch) + Cells(c, LastColumn - 1), c + 1);
  } else {
    Show(Cells(FirstColumn, LastColumn - 1) + static_cast<char>(ch), LastColumn);
  }
  return false;
}

void Edit::Delete() {
  const int c = s_.CursorColumn();
  Show(Cells(FirstColumn, c - 1) + Cells(c + 1, LastColumn) + " ", c);
}

// Shows or removes "INS" at row 24, column 60 without disturbing the text
// window or the field's cursor.
void Edit::ToggleInsert() {
  InsertMode = !InsertMode;
  const int noted = s_.CursorColumn();
  NormalColours();
  s_.ShowCursor(false);
  s_.PutText(24, 60, InsertMode ? "INS" : "   ", s_.SelectedColour());
  s_.MoveCursor(row_, noted);
  s_.ShowCursor(true);
  FieldColours();
}

void Edit::End(int base, std::string& text) {
  ended_ = true;
  // The indicator never outlives insert mode.
  if (InsertMode) ToggleInsert();
  text = Cells(FirstColumn, LastColumn);
  NormalColours();
  state_.EditExitCode = base + TextChanged;
}

}  // namespace

void FieldEditor(Console& console, SharedState& state, int row, int column,
                 const std::string& prompt, std::string& text, const std::string& FieldType) {
  Edit(console, state, row).Run(column, prompt, text, FieldType);
}

}  // namespace citeweld
