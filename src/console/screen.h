#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace citeweld {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

/// Text-mode colour numbers used by the program.
inline constexpr int kLightGrey = 7;
inline constexpr int kBlack = 0;

/// A colour attribute: background in the high nibble, foreground in the low.
constexpr std::uint8_t MakeColour(int foreground, int background) {
  return static_cast<std::uint8_t>(((background & 15) << 4) | (foreground & 15));
}
inline constexpr std::uint8_t kNormalVideo = MakeColour(kLightGrey, kBlack);
inline constexpr std::uint8_t kReverseVideo = MakeColour(kBlack, kLightGrey);

/// One screen cell: a code page 437 byte and its colour attribute.
struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t colour = kNormalVideo;
  friend bool operator==(const Cell&, const Cell&) = default;
};

/// The 80x25 text screen every part of the program draws into. Rows and
/// columns count from 1. Writing, clearing and scrolling are confined to the
/// text window, a band of rows.
class Screen {
 public:
  Screen();

  /// Sets the text window to rows top..bottom and puts the cursor at its
  /// top-left cell.
  void SetWindow(int top, int bottom);
  int WindowTop() const { return window_top_; }
  int WindowBottom() const { return window_bottom_; }
  /// Fills the text window with blanks in the selected colours; cursor to its
  /// top-left cell.
  void ClearWindow();

  void MoveCursor(int row, int column) {
    row_ = row < 1 ? 1 : (row > kScreenRows ? kScreenRows : row);
    column_ = column < 1 ? 1 : (column > kScreenColumns ? kScreenColumns : column);
    wrap_pending_ = false;
  }
  void ShowCursor(bool visible) { cursor_visible_ = visible; }
  bool CursorVisible() const { return cursor_visible_; }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }

  void SetColours(int foreground, int background) {
    colour_ = MakeColour(foreground, background);
  }
  void SetNormalVideo() { colour_ = kNormalVideo; }
  void SetReverseVideo() { colour_ = kReverseVideo; }
  std::uint8_t SelectedColour() const { return colour_; }

  /// Writes bytes at the cursor in the selected colours. Control bytes act
  /// (bell, tab, line ends, form feed, cursor moves); every other byte shows
  /// as its code page 437 symbol.
  void Write(std::string_view bytes);
  /// Writes bytes, then a line end.
  void WriteLine(std::string_view bytes);
  /// Writes one byte `count` times.
  void WriteRepeated(std::uint8_t byte, int count);
  /// Puts bytes straight into cells of one row as symbols, leaving the cursor,
  /// the window and the selected colours alone. Cut at column 80.
  void PutText(int row, int column, std::string_view bytes, std::uint8_t colour) {
    if (row < 1 || row > kScreenRows || column < 1) return;
    const auto room = static_cast<std::size_t>(kScreenColumns - column + 1);
    Cell* cell = &CellAt(row, column);
    const std::size_t n = bytes.size() < room ? bytes.size() : room;
    for (std::size_t i = 0; i < n; ++i) cell[i] = Cell{static_cast<std::uint8_t>(bytes[i]), colour};
  }

  /// Puts one byte into one cell as its symbol; like PutText for one byte.
  void PutCell(int row, int column, std::uint8_t byte, std::uint8_t colour) {
    if (row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns) {
      CellAt(row, column) = Cell{byte, colour};
    }
  }

  void Beep() { ++beeps_; }
  unsigned BeepCount() const { return beeps_; }

  std::uint8_t GlyphAt(int row, int column) const { return At(row, column).glyph; }
  std::uint8_t ColourAt(int row, int column) const { return At(row, column).colour; }
  const Cell& At(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
  }
  /// The 80 bytes shown on a row.
  std::string RowText(int row) const;

 private:
  Cell& CellAt(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
  }
  // First cell of a row; row 26 gives the end of the grid.
  Cell* RowBegin(int row) { return cells_.data() + (row - 1) * kScreenColumns; }
  void PutGlyph(std::uint8_t byte);
  void LineEnd();
  void ScrollWindow();
  void Tab();

  std::array<Cell, kScreenRows * kScreenColumns> cells_{};
  int window_top_ = 1;
  int window_bottom_ = kScreenRows;
  int row_ = 1;
  int column_ = 1;
  // Set after a character was written into column 80: the move to the next
  // row happens only when the next character is written.
  bool wrap_pending_ = false;
  bool cursor_visible_ = true;
  std::uint8_t colour_ = kNormalVideo;
  unsigned beeps_ = 0;
};

}  // namespace citeweld
