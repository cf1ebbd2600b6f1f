/*
 * Redraws everything from the shared state on each call, then lets the menu run and returns its
 * number, on which MainLoop chooses the next step before coming back here.
 */
#include "app/main_screen.h"

#include "screen/status_line.h"
#include "ui/pull_down_menu.h"

namespace citeweld {
namespace {

void FillMainMenuTable(MenuTable& table) {
  // Drops any earlier contents. The title takes entry 0, so the choices start at 1 and their order
  // must match the cases in MainLoop.
  table.assign(2, {});
  table[0][0] = " MAIN MENU";
  table[0][1] = " Input File Parameters";
  table[0][2] = " Begin Processing File";
  table[0][3] = " View File";
  table[0][4] = " Quit";
}

}  // namespace

int MainScreen(Console& console, SharedState& state) {
  Screen& s = console.screen();
  const ConversionParameters& p = state.Parameters;
  s.SetNormalVideo();
  // Must precede the clearing: the previous call left the window at rows 4 to 23.
  s.SetWindow(1, 25);
  s.ClearWindow();
  s.MoveCursor(1, 8);
  s.WriteLine("CITEWELD - REFORMAT DATABASE CITATIONS INTO ASCII DELIMITED FORMAT");
  s.MoveCursor(2, 22);
  s.WriteLine("Version 1.0");
  s.MoveCursor(3, 1);
  s.WriteRepeated(kRule, 80);
  s.MoveCursor(24, 1);
  s.WriteRepeated(kRule, 80);
  s.SetReverseVideo();
  s.MoveCursor(25, 1);
  // Fills the row so the bar spans all 80 columns behind the shorter text.
  s.WriteRepeated(' ', 80);
  if (ParametersEntered(p)) {
    s.MoveCursor(25, 1);
    s.Write("FILE IN: " + p.InputFileName + " FILE OUT: " + p.OutputFileName);
    s.MoveCursor(4, 50);
    s.Write(p.ProcessingFinished ? "PROCESSING FINISHED" : "READY TO BEGIN PROCESSING");
  } else {
    s.MoveCursor(25, 53);
    s.Write("NO FILE PARAMETERS ENTERED");
  }
  s.SetNormalVideo();
  FillMainMenuTable(state.MainMenuTable);
  const int result =
      PullDownMenu(console, state.MainMenuTable, state.MenuForeground, state.MenuBackground);
  s.SetWindow(4, 23);
  return result;
}

}  // namespace citeweld
