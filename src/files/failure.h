#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace citeweld {

/// Conventional numbers of the failed conditions the program meets.
namespace error_number {
inline constexpr int kOutOfMemory = 7;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace error_number

/// A limit of the text that a download passed (error 7), so that the
/// command line can name it rather than say memory ran out.
enum class PassedLimit : std::uint8_t {
  kNone,
  kLine,    ///< a line longer than the reader takes
  kRecord,  ///< a record whose values hold more than a record takes
};

/// Where the failing operation stood; chooses the resume point of a file error.
enum class ErrorPlace { kInputCheck, kOutputCreation, kViewerLoad, kElsewhere };

/// A failed file or memory operation on its way to the ErrorTrap (or to the
/// command line's report). Thrown; never returned to a caller.
class Failure : public std::exception {
 public:
  explicit Failure(int error_number, ErrorPlace place = ErrorPlace::kElsewhere)
      : ErrorNumber(error_number), Place(place),
        text_("error " + std::to_string(error_number)) {}
  /// A failure of the file the user knows as `name`.
  Failure(int error_number, std::string name) : Failure(error_number) { Name = std::move(name); }
  const char* what() const noexcept override { return text_.c_str(); }

  int ErrorNumber;
  ErrorPlace Place;
  /// The file it concerns as the user named it ("standard input", ...), for
  /// the command line's messages; empty when no one file is to blame.
  std::string Name;
  /// With error 7, the limit passed, if that was the cause: which, its size
  /// in bytes and the line where it was passed (counted from 1 in the whole
  /// download; 0 until a reader that counts lines has added it).
  PassedLimit Limit = PassedLimit::kNone;
  std::uint64_t LimitBytes = 0;
  std::uint64_t Line = 0;
  /// For the command line: what the failure means here and what to do,
  /// after the program's message ("the folder ... must be writable ...").
  std::string Why;

 private:
  std::string text_;
};

/// Error 7 for a line or record of the text past `bytes`.
Failure LimitFailure(PassedLimit limit, std::uint64_t bytes);

/// Rethrows `failure`; a limit passed in a part of a download read on its
/// own, numbered from that part's first line, is numbered in the whole
/// download, after the `lines_before` of the parts before it.
[[noreturn]] void RethrowAfterLines(const std::exception_ptr& failure, std::uint64_t lines_before);

/// The words for a failure on the command line: for a limit passed, the
/// limit and the line ("line 3 is longer than 256 MiB, ..."); otherwise
/// FailureMessage(), followed by the failure's Why when it has one.
std::string FailureText(const Failure& failure);

/// The conventional description of an error number, for the report of an
/// unhandled error ("Disk full", "File already open", ...).
std::string ErrorDescription(int error_number);

/// The program's own message for an error number, as the ErrorTrap shows it
/// ("File Not Found", ...); empty for the numbers the trap does not handle.
const char* ErrorMessage(int error_number);

/// The program's own message for an error number, or its conventional
/// description when the program has none (for the command line's reports).
std::string FailureMessage(int error_number);

/// Runs `operation`; a Failure from it leaves with `place` attached.
template <typename Operation>
decltype(auto) AtPlace(ErrorPlace place, Operation&& operation) {
  try {
    return operation();
  } catch (Failure& failure) {
    failure.Place = place;
    throw;
  }
}

}  // namespace citeweld
