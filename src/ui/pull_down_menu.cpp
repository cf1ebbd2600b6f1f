/*
 * Shows a bar of menu titles with a numbered box under the current one, and turns key presses into
 * one number for the chosen item. Run collects a hot letter per title, then loops: repaint the
 * bar, read a key, and either return or change the menu or item. A change of menu goes through
 * PullDown, which measures and draws the box and ends in MoveHighlight. They share their state
 * through members, so RequestedItem and CurrentItem must be 1 before each PullDown.
 */
#include "ui/pull_down_menu.h"

#include <algorithm>
#include <string>

namespace citeweld {
namespace {

constexpr std::uint8_t kHorizontal = 196;  // ─
constexpr char kTopLeft = static_cast<char>(218);      // ┌
constexpr char kTopRight = static_cast<char>(191);     // ┐
constexpr char kVertical = static_cast<char>(179);     // │
constexpr char kBottomLeft = static_cast<char>(192);   // └
constexpr char kBottomRight = static_cast<char>(217);  // ┘

// The working values of one call.
class Menu {
 public:
  Menu(Console& console, const MenuTable& table, int foreground, int background)
      : console_(console), s_(console.screen()), table_(table),
        foreground_(foreground), background_(background) {}

  int Run();

 private:
  void Normal() { s_.SetColours(foreground_, background_); }
  void Reverse() { s_.SetColours(background_, foreground_); }
  const std::string& Title(int menu) const { return table_[static_cast<std::size_t>(menu)][0]; }
  const std::string& Item(int item) const {
    return table_[static_cast<std::size_t>(CurrentMenu)][static_cast<std::size_t>(item)];
  }
  int TitleColumnOf(int menu) const;
  void PullDown();
  void MoveHighlight();
  void WriteItem(int item);

  Console& console_;
  Screen& s_;
  const MenuTable& table_;
  int foreground_;
  int background_;

  int LastMenuIndex = -1;
  std::string HotLetters;
  int HotLetterPosition = 0;
  int CurrentMenu = 0;
  int PreviousMenu = 0;
  int CurrentItem = 1;
  int RequestedItem = 1;
  // From 0 to 9, as PullDown stops at entry 10. One digit can therefore pick any item, and menu *
  // 10 + item stays unambiguous.
  int ItemCount = 0;
  int WidestItem = 0;
  int TitleColumn = 4;
  int BoxColumn = 2;
};

// Titles stand side by side from column 4: with widths 6 and 8, menu 2 begins at 18.
int Menu::TitleColumnOf(int menu) const {
  int column = 4;
  for (int m = 0; m < menu; ++m) column += static_cast<int>(Title(m).size());
  return column;
}

int Menu::Run() {
  Normal();
  // The first empty title ends the bar. Each title adds exactly one letter, so a position in
  // HotLetters is also the menu index.
  for (int m = 0; m < static_cast<int>(table_.size()) && !Title(m).empty(); ++m) {
    const std::string& title = Title(m);
    const auto first = title.find_first_not_of(' ');
    // A title of blanks keeps its place in the letters with a blank.
    HotLetters += first == std::string::npos
                      ? ' '
                      : static_cast<char>(UpperCaseByte(static_cast<std::uint8_t>(title[first])));
    LastMenuIndex = m;
  }
  if (LastMenuIndex < 0) return -1;  // no menu to choose from

  s_.MoveCursor(4, 4);
  for (int m = 0; m <= LastMenuIndex; ++m) s_.Write(Title(m));
  RequestedItem = CurrentItem = 1;
  CurrentMenu = 0;
  PullDown();

  bool redraw_bar = true;
  for (;;) {
    if (redraw_bar) {
      // MoveHighlight leaves the reverse colours selected. The old title is written first, because
      // when both menus are the same the reversed one must win.
      Normal();
      s_.MoveCursor(4, TitleColumnOf(PreviousMenu));
      s_.Write(Title(PreviousMenu));
      Reverse();
      s_.MoveCursor(4, TitleColumnOf(CurrentMenu));
      s_.Write(Title(CurrentMenu));
      Normal();
    }
    redraw_bar = true;
    const Key key = console_.ReadKey();

    if (!key.extended) {
      const std::uint8_t c = UpperCaseByte(key.code);
      if (c == ascii::kEsc) {
        Normal();
        return -1;
      }
      if (c == ascii::kEnter) {
        Normal();
        return CurrentMenu * 10 + CurrentItem;
      }
      // 0 means no item digit. A digit above ItemCount goes on to the hot letter search.
      const int v = (c >= '0' && c <= '9') ? c - '0' : 0;
      if (v >= 1 && v <= ItemCount) {
        RequestedItem = v;
        MoveHighlight();
        Normal();
        return CurrentMenu * 10 + v;
      }
      std::size_t found = std::string::npos;
      // Searching on from the last find lets a repeated letter step through titles that share it.
      // With letters FEF, F finds 0, then 2; the third search starts at 3, finds nothing and
      // starts over at 0.
      if (HotLetterPosition != 0) {
        found = HotLetters.find(static_cast<char>(c), static_cast<std::size_t>(HotLetterPosition));
      }
      if (found == std::string::npos) found = HotLetters.find(static_cast<char>(c));
      if (found == std::string::npos) {
        redraw_bar = false;  // ignored
        continue;
      }
      HotLetterPosition = static_cast<int>(found) + 1;
      PreviousMenu = CurrentMenu;
      CurrentMenu = static_cast<int>(found);
      RequestedItem = CurrentItem = 1;
      PullDown();
      continue;
    }

    switch (key.code) {
      case pc::kRight:
      case pc::kLeft:
        PreviousMenu = CurrentMenu;
        if (key.code == pc::kRight) {
          CurrentMenu = CurrentMenu + 1 > LastMenuIndex ? 0 : CurrentMenu + 1;
        } else {
          CurrentMenu = CurrentMenu - 1 < 0 ? LastMenuIndex : CurrentMenu - 1;
        }
        HotLetterPosition = CurrentMenu;
        RequestedItem = CurrentItem = 1;
        PullDown();
        break;
      case pc::kDown:
      case pc::kUp:
        PreviousMenu = CurrentMenu;
        RequestedItem += key.code == pc::kDown ? 1 : -1;
        MoveHighlight();
        break;
      default:
        redraw_bar = false;  // ignored
        break;
    }
  }
}

void Menu::PullDown() {
  WidestItem = 0;
  int i = 1;
  for (;;) {
    WidestItem = std::max(WidestItem, static_cast<int>(Item(i).size()));
    if (Item(i).empty() || i >= 10) break;
    ++i;
  }
  if (i == 1) {
    // Nothing is drawn for a menu without items, and MoveHighlight returns at once while the count
    // is 0.
    ItemCount = 0;
    return;
  }
  ItemCount = i - 1;
  TitleColumn = TitleColumnOf(CurrentMenu);
  // A box reaching too far right moves left until its right border, at BoxColumn + WidestItem + 4,
  // is on column 80: title column 70 and widest item 12 give 64. The minimum of 2 leaves column 1
  // for the left border.
  BoxColumn = TitleColumn + WidestItem > 78 ? 76 - WidestItem : TitleColumn - 5;
  BoxColumn = std::max(BoxColumn, 2);

  const int title_length = static_cast<int>(Title(CurrentMenu).size());
  s_.MoveCursor(5, BoxColumn - 1);
  s_.Write(std::string(1, kTopLeft));
  s_.WriteRepeated(kHorizontal, TitleColumn - BoxColumn);
  s_.MoveCursor(5, TitleColumn);
  s_.Write(std::string(1, kBottomRight) + std::string(static_cast<std::size_t>(std::max(title_length - 2, 0)), ' ') +
           std::string(1, kBottomLeft));
  // Continues the top edge after the gap under the title. With BoxColumn 2, title column 4, title
  // length 6 and widest item 10, the gap ends at 9, and 15 - 9 = 6 cells lead to the corner at 16.
  s_.WriteRepeated(kHorizontal, (BoxColumn + WidestItem + 3) - (TitleColumn + title_length - 1));
  s_.Write(std::string(1, kTopRight));

  for (int k = 1; k <= ItemCount; ++k) {
    const std::string& item = Item(k);
    s_.MoveCursor(5 + k, BoxColumn - 1);
    s_.Write(std::string(1, kVertical) + std::to_string(k) + ". " + item +
             std::string(static_cast<std::size_t>(WidestItem - static_cast<int>(item.size()) + 1), ' ') +
             std::string(1, kVertical));
  }
  s_.MoveCursor(6 + ItemCount, BoxColumn - 1);
  s_.Write(std::string(1, kBottomLeft));
  s_.WriteRepeated(kHorizontal, WidestItem + 4);
  s_.Write(std::string(1, kBottomRight));
  MoveHighlight();
}

void Menu::WriteItem(int item) {
  s_.MoveCursor(5 + item, BoxColumn);
  s_.Write(std::to_string(item) + ". " + Item(item));
}

// Wraps the request at both ends, then repaints the old item before the new one, so requesting the
// same item leaves it reversed. Callers must select the normal colours again.
void Menu::MoveHighlight() {
  if (ItemCount == 0) return;
  if (RequestedItem > ItemCount) RequestedItem = 1;
  if (RequestedItem < 1) RequestedItem = ItemCount;
  Normal();
  WriteItem(CurrentItem);
  Reverse();
  WriteItem(RequestedItem);
  CurrentItem = RequestedItem;
}

}  // namespace

int PullDownMenu(Console& console, const MenuTable& table, int foreground, int background) {
  return Menu(console, table, foreground, background).Run();
}

}  // namespace citeweld
