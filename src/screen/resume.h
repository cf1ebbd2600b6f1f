#pragma once

namespace citeweld {

/// The fixed points where work continues after an abandoned operation.
enum class ResumePoint {
  kMainLoop,             // the top of MainLoop: the main screen afresh
  kInputFileReentry,     // the parameter form's input-file entry
  kPromptRedrawReentry,  // the same, after redrawing the form's prompts
  kViewerPrompt,         // the file viewer's name prompt
};

/// Thrown to abandon the current operation and continue at the top of
/// MainLoop (the answer Q of ContinueOrQuitPrompt). Files are closed first.
struct AbandonOperation {};

}  // namespace citeweld
