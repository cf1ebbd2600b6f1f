/*
 * Two tables of texts for the same error numbers, and a lookup that joins them. ErrorMessage
 * covers just the conditions the program words itself and answers with an empty string for the
 * rest; FailureMessage takes that as the sign to fall back on ErrorDescription, which has an
 * answer for every number.
 */
#include "files/failure.h"

namespace citeweld {

std::string ErrorDescription(int error_number) {
  // Numbers in the gaps, such as 8 or 60, get the default text, so the result is never empty.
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

// Returns string literals, never null: callers may test the first character without a null check
// and need not free or copy the result. Numbers that share a text, such as 75 and 76, can't be
// told apart from it.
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
  // Error 53 gives "File Not Found" from the first table; error 70 has no entry there and gives
  // "Permission denied" from the second.
  return *message != '\0' ? message : ErrorDescription(error_number);
}

}  // namespace citeweld
