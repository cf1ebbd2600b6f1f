/*
 * Keeps the 80 by 25 grid of cells and applies text to it, with a cursor, a selected colour and a
 * window of rows that scrolls. Write copies runs of plain symbols into cells and hands acting
 * bytes to the cursor and window methods. A symbol in column 80 only sets wrap_pending_; the next
 * symbol goes through LineEnd first, so filling the window's last row does not scroll it yet.
 */
#include "console/screen.h"

#include <algorithm>

namespace citeweld {
namespace {

// The bytes that act instead of showing their symbol.
constexpr bool IsActingByte(std::uint8_t b) {
  return b == 7 || b == 9 || b == 10 || b == 11 || b == 12 || b == 13 ||
         (b >= 28 && b <= 31);
}

constexpr std::array<bool, 256> MakeActingTable() {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = IsActingByte(static_cast<std::uint8_t>(b));
  return table;
}
constexpr std::array<bool, 256> kActs = MakeActingTable();

int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }

}  // namespace

Screen::Screen() { cells_.fill(Cell{}); }

void Screen::SetWindow(int top, int bottom) {
  top = Clamp(top, 1, kScreenRows);
  // The lower bound is the top just clamped, so the window has at least one row: 30 and 10 become
  // 25 and 25.
  bottom = Clamp(bottom, top, kScreenRows);
  window_top_ = top;
  window_bottom_ = bottom;
  MoveCursor(top, 1);
}

void Screen::ClearWindow() {
  const Cell blank{' ', colour_};
  std::fill(RowBegin(window_top_), RowBegin(window_bottom_ + 1), blank);
  MoveCursor(window_top_, 1);
}

void Screen::Write(std::string_view bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto* end = p + bytes.size();
  // The common case, short text of plain symbols that fits on the row, in
  // one pass: progress counters write one for every line converted.
  if (!wrap_pending_ && bytes.size() <= static_cast<std::size_t>(kScreenColumns - column_ + 1)) {
    bool plain = true;
    for (const auto* q = p; q < end; ++q) plain &= !kActs[*q];
    if (plain) {
      Cell* cell = &CellAt(row_, column_);
      for (const auto* q = p; q < end; ++q, ++cell) *cell = Cell{*q, colour_};
      column_ += static_cast<int>(bytes.size());
      // Three symbols from column 78 bring the column to 81; it goes back to 80 and the wrap waits
      // for the next symbol.
      if (column_ > kScreenColumns) {
        column_ = kScreenColumns;
        wrap_pending_ = true;
      }
      return;
    }
  }
  while (p < end) {
    if (kActs[*p]) {
      switch (*p) {
        case 7: Beep(); break;
        case 9: Tab(); break;
        case 10:
        case 13: LineEnd(); break;
        case 11: MoveCursor(window_top_, 1); break;
        case 12: ClearWindow(); break;
        // In column 80 the cursor stays put, but a pending wrap is cleared, so the next symbol
        // overwrites that column.
        case 28: MoveCursor(row_, column_ + 1); break;
        case 29: MoveCursor(row_, column_ - 1); break;
        case 30: MoveCursor(row_ > window_top_ ? row_ - 1 : row_, column_); break;
        case 31: MoveCursor(row_ < window_bottom_ ? row_ + 1 : row_, column_); break;
      }
      ++p;
      continue;
    }
    if (wrap_pending_) {
      LineEnd();
    }
    // Copy the run of plain symbols that fits on the current row.
    const auto* run_end = p;
    // At least 1, since LineEnd has reset the column after a full row; the loop therefore
    // advances.
    const auto room = static_cast<std::ptrdiff_t>(kScreenColumns - column_ + 1);
    while (run_end < end && run_end - p < room && !kActs[*run_end]) ++run_end;
    Cell* cell = &CellAt(row_, column_);
    for (const auto* q = p; q < run_end; ++q, ++cell) *cell = Cell{*q, colour_};
    column_ += static_cast<int>(run_end - p);
    if (column_ > kScreenColumns) {
      column_ = kScreenColumns;
      wrap_pending_ = true;
    }
    p = run_end;
  }
}

void Screen::WriteLine(std::string_view bytes) {
  Write(bytes);
  LineEnd();
}

void Screen::WriteRepeated(std::uint8_t byte, int count) {
  const std::string text(static_cast<std::size_t>(std::max(count, 0)), static_cast<char>(byte));
  Write(text);
}

std::string Screen::RowText(int row) const {
  std::string text(kScreenColumns, ' ');
  for (int c = 1; c <= kScreenColumns; ++c) text[c - 1] = static_cast<char>(GlyphAt(row, c));
  return text;
}

void Screen::PutGlyph(std::uint8_t byte) {
  if (wrap_pending_) LineEnd();
  CellAt(row_, column_) = Cell{byte, colour_};
  if (column_ == kScreenColumns) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

void Screen::LineEnd() {
  wrap_pending_ = false;
  column_ = 1;
  // Only the window's bottom row scrolls. A cursor outside the window just moves down, and on row
  // 25 it stays there.
  if (row_ == window_bottom_) {
    ScrollWindow();
  } else if (row_ < kScreenRows) {
    ++row_;
  }
}

void Screen::ScrollWindow() {
  // The target starts before the source, so a forward copy handles the overlap. A one-row window
  // copies nothing and is just blanked.
  std::copy(RowBegin(window_top_ + 1), RowBegin(window_bottom_ + 1), RowBegin(window_top_));
  std::fill(RowBegin(window_bottom_), RowBegin(window_bottom_ + 1), Cell{' ', colour_});
}

// Blanks up to the next tab stop (columns 9, 17, 25, ...), at least one.
void Screen::Tab() {
  do {
    // Column 5 gets four blanks and column 9 gets eight; from column 73 on, the pending wrap ends
    // the loop at column 80.
    PutGlyph(' ');
  } while (!wrap_pending_ && (column_ - 1) % 8 != 0);
}

}  // namespace citeweld
