/*
 * Turns an error number into a way back to work. The number is sorted into a class, the message
 * stays up until a key is pressed, the open files are closed, and the class and the place of the
 * error then choose the resume point.
 */
#include "errors/error_trap.h"

#include "screen/status_line.h"
#include "files/file_system.h"

namespace citeweld {
namespace {

enum class ErrorClass { kDiskFull, kFileError, kAbandon, kFatal };

ErrorClass ClassOf(int n) {
  using namespace error_number;
  switch (n) {
    case kDiskFull: return ErrorClass::kDiskFull;
    case kBadFileName:
    case kBadFileNameOrNumber:
    case kFileNotFound:
    case kPathFileAccess:
    case kPathNotFound:
    case kDeviceUnavailable:
    case kDiskNotReady: return ErrorClass::kFileError;
    case kInputPastEnd:
    case kOutOfMemory:
    case kSubscriptOutOfRange: return ErrorClass::kAbandon;
    default: return ErrorClass::kFatal;
  }
}

// Thirty spaces rather than an empty string: a reset name keeps this width.
const std::string kBlankName(30, ' ');

}  // namespace

ResumePoint ErrorTrap(Console& console, SharedState& state, int ErrorNumber,
                      ErrorPlace place) {
  Screen& s = console.screen();
  s.SetWindow(25, 25);
  s.SetReverseVideo();
  ClearStatusLine(s);
  const ErrorClass error_class = ClassOf(ErrorNumber);
  // Leaves before any message or file closing, with the window still at 25, 25 and reverse video
  // on.
  if (error_class == ErrorClass::kFatal) throw UnhandledError{ErrorNumber};
  s.MoveCursor(25, 1);
  s.SetReverseVideo();
  s.Write(ErrorMessage(ErrorNumber));
  WaitForAnyKey(console);

  if (error_class != ErrorClass::kDiskFull) ClearStatusLine(s);
  CloseEveryOpenFile();
  s.SetWindow(3, 23);
  s.SetNormalVideo();
  // Disk full and the abandon class keep the file names; a file error goes on to blank the one
  // that belongs to its place.
  if (error_class != ErrorClass::kFileError) return ResumePoint::kMainLoop;

  ConversionParameters& p = state.Parameters;
  switch (place) {
    case ErrorPlace::kInputCheck:
      p.InputFileName = kBlankName;
      return ResumePoint::kInputFileReentry;
    case ErrorPlace::kOutputCreation:
      p.OutputFileName = kBlankName;
      return ResumePoint::kMainLoop;
    case ErrorPlace::kViewerLoad:
      state.ViewFileName = kBlankName;
      return ResumePoint::kViewerPrompt;
    case ErrorPlace::kElsewhere:
      break;
  }
  p.OutputFileName = kBlankName;
  return ResumePoint::kPromptRedrawReentry;
}

}  // namespace citeweld
