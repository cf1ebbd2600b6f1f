#pragma once

#include <string>

#include "files/input_file.h"

namespace citeweld {

/// The directory for private files: $TMPDIR, else /tmp.
std::string WorkDirectory();

/// A private copy of standard input, a pipe or a device, for a reader that
/// needs a file it can name (the survey): a file in a private directory of
/// the work directory, both removed by Remove(), by the destructor and by a
/// signal that ends the program, while the copy stays readable through
/// Input().
class Spool {
 public:
  /// Copies all of `input`, known to the user as `shown` ("standard input",
  /// "downloads.fifo"), into the spool. Throws a Failure that names the
  /// copy ("copy of downloads.fifo in /tmp") or the input.
  explicit Spool(ByteSource& input, const std::string& shown = "standard input");
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  /// The copy's name, until Remove().
  const std::string& Path() const { return path_; }
  /// The copy, open for reading from its start.
  InputFile& Input() { return input_; }
  /// Removes the file and its directory; Input() stays readable.
  void Remove();

 private:
  std::string directory_;
  std::string path_;
  int file_slot_ = -1;
  int directory_slot_ = -1;
  InputFile input_;
};

}  // namespace citeweld
