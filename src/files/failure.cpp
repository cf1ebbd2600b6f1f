/*
 * Turns error numbers and Failure objects into the words a user reads. Two tables feed
 * FailureMessage: the program's own short messages come first, and the conventional descriptions
 * fill in where those are empty. A passed size limit takes another path: LimitFailure records
 * which limit and its size under error 7, RethrowAfterLines may then shift its line number, and
 * FailureText words it from those fields instead of the tables.
 */
#include "files/failure.h"

#include <iterator>

namespace citeweld {

// A number without a case gets the default text, so the result is never empty; FailureMessage
// relies on this as its last resort.
std::string ErrorDescription(int error_number) {
  switch (error_number) {
    case 3: return "RETURN without GOSUB";
    case 4: return "Out of DATA";
    case 5: return "Illegal function call";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 10: return "Duplicate definition";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 14: return "Out of string space";
    case 16: return "String formula too complex";
    case 19: return "No RESUME";
    case 20: return "RESUME without error";
    case 24: return "Device timeout";
    case 25: return "Device fault";
    case 27: return "Out of paper";
    case 51: return "Internal error";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 56: return "FIELD statement active";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 59: return "Bad record length";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 63: return "Bad record number";
    case 64: return "Bad file name";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 69: return "Communication-buffer overflow";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 72: return "Disk-media error";
    case 73: return "Advanced feature unavailable";
    case 74: return "Rename across disks";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    default: return "Unprintable error";
  }
}

// Returns "" rather than null for an unhandled number, because FailureMessage reads the first
// character without a null check.
const char* ErrorMessage(int n) {
  using namespace error_number;
  // In the order the conditions are tested.
  if (n == kDiskFull) return "Disk is full.  Delete files before using CITEWELD";
  if (n == kBadFileName || n == kBadFileNameOrNumber) return "Invalid File Name";
  if (n == kFileNotFound) return "File Not Found";
  if (n == kPathFileAccess || n == kPathNotFound) return "Invalid Path Name";
  if (n == kInputPastEnd) return "Error in Processing File.  Check Parameters.";
  if (n == kOutOfMemory || n == kSubscriptOutOfRange) return "Out of Memory. File Too Large.";
  if (n == kDeviceUnavailable) return "Disk Drive Unavailable";
  if (n == kDiskNotReady) return "Disk Drive Not Ready";
  return "";
}

std::string FailureMessage(int error_number) {
  const char* message = ErrorMessage(error_number);
  // For example, 61 has its own message, while 57 has none and becomes "Device I/O error".
  return *message != '\0' ? message : ErrorDescription(error_number);
}

Failure LimitFailure(PassedLimit limit, std::uint64_t bytes) {
  Failure failure(error_number::kOutOfMemory);
  failure.Limit = limit;
  failure.LimitBytes = bytes;
  return failure;
}

// The exception is caught by reference and sent on with a bare throw, so it keeps its type and
// other fields; anything that is not a Failure passes through unchanged.
void RethrowAfterLines(const std::exception_ptr& failure, std::uint64_t lines_before) {
  try {
    std::rethrow_exception(failure);
  } catch (Failure& thrown) {
    if (thrown.Limit != PassedLimit::kNone && thrown.Line > 0) thrown.Line += lines_before;
    throw;
  }
}

namespace {

// A limit in the largest binary unit that holds it whole: "256 MiB".
std::string LimitSize(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"bytes", "KiB", "MiB", "GiB"};
  std::size_t unit = 0;
  // Divides only while nothing is lost: 268435456 becomes 256 MiB in two steps, but 1536 stays
  // "1536 bytes".
  while (unit + 1 < std::size(kUnits) && bytes >= 1024 && bytes % 1024 == 0) {
    bytes /= 1024;
    ++unit;
  }
  // The singular needs unit 0 too, since 1024 also ends as 1 and must read "1 KiB".
  return std::to_string(bytes) + " " + (bytes == 1 && unit == 0 ? "byte" : kUnits[unit]);
}

}  // namespace

std::string FailureText(const Failure& failure) {
  const std::string limit = LimitSize(failure.LimitBytes);
  const std::string line = std::to_string(failure.Line);
  // For a passed limit, neither ErrorNumber nor Why reaches the text.
  switch (failure.Limit) {
    case PassedLimit::kLine:
      return (failure.Line > 0 ? "line " + line + " is" : "a line is") + " longer than " + limit +
             ", the longest line that can be read";
    case PassedLimit::kRecord:
      return (failure.Line > 0 ? "the record from line " + line : std::string("a record")) +
             " holds more than " + limit + " of text, the most one record can hold";
    case PassedLimit::kNone:
      break;
  }
  const std::string message = FailureMessage(failure.ErrorNumber);
  return failure.Why.empty() ? message : message + ": " + failure.Why;
}

}  // namespace citeweld
