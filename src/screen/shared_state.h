#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace citeweld {

/// A table of menus: entry 0 of a menu is its title, entries 1 to 10 its
/// items; an empty title ends the menus, an empty item ends a menu's items.
using MenuTable = std::vector<std::array<std::string, 11>>;

/// The conversion settings the parameter form fills in and the conversion
/// uses. Values are those at start-up.
struct ConversionParameters {
  std::string InputFileName = std::string(30, ' ');
  std::string OutputFileName = std::string(30, ' ');
  std::string WorkFileName;
  std::string FieldCountText = "  ";
  std::string LabelLengthText = "  ";
  std::string DataColumnText = "  ";
  int LastFieldIndex = 1;
  int LabelLength = 0;
  int DataColumn = 0;
  // Entry LastFieldIndex is a single blank, so no parameters count as entered.
  std::vector<std::string> LabelList = {"", " "};
  std::vector<std::string> FieldValues = {"", ""};
  std::string PackedLabels;
  bool ProcessingFinished = false;
};

/// The state every routine of the program shares; one instance for the run.
struct SharedState {
  SharedState() : ViewerLines(static_cast<std::size_t>(ViewerCapacity) + 1) {}

  ConversionParameters Parameters;

  std::string ViewFileName = std::string(30, ' ');
  int ViewerCapacity = 6400;
  std::vector<std::string> ViewerLines;  // indexes 0 to ViewerCapacity
  bool EndOfViewedFile = false;

  int MenuForeground = 7;
  int MenuBackground = 0;
  int EditorNormalForeground = 7;
  int EditorNormalBackground = 0;
  int EditorFieldForeground = 0;
  int EditorFieldBackground = 7;
  bool BeepOnFullField = true;

  int EditExitCode = 0;
  std::string AnswerKey;
  std::int16_t LineCounter = 0;
  MenuTable MainMenuTable = MenuTable(2);
};

/// Parameters count as entered when the last label does not begin with a
/// blank.
inline bool ParametersEntered(const ConversionParameters& p) {
  const std::string& last = p.LabelList.at(static_cast<std::size_t>(p.LastFieldIndex));
  return last.empty() || last.front() != ' ';
}

}  // namespace citeweld
