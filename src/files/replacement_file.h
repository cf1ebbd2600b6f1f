#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "files/byte_stream.h"
#include "files/output_file.h"

namespace citeweld {

/// Output that takes the place of a file only once it is whole: written to
/// a temporary file beside it (".NAME.citeweld-XXXXXX", NAME cut short for
/// a name too long for that; with the owner, group and permissions of the
/// file it replaces, less the set-ID and sticky bits, or the mode of a new
/// file) and renamed over it by Commit(). Until then the file stays as it
/// was. Without Commit() the temporary file is deleted when the object
/// goes, on every way out, and by a signal that ends the program
/// (files/removal_on_signal.h). Through a symbolic link the file it leads
/// to is replaced or created, and the link stays.
class ReplacementFile : public ByteSink {
 public:
  /// Beside the file a typed name leads to (ResolvePath), listed among the
  /// open files.
  static ReplacementFile Create(std::string_view name);
  /// Beside the file a command line names, exactly as given; not listed;
  /// failures name it. An existing file that the process may not write is
  /// refused (error 75), as a shell's `>` refuses it.
  static ReplacementFile CreateNamed(const std::string& name);
  /// Fails as CreateNamed would for the file's place and permissions,
  /// without creating anything.
  static void CheckNamed(const std::string& name);
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ~ReplacementFile() override;

  void Write(const char* data, std::size_t size) override { output_.Write(data, size); }
  /// Writes the temporary file through to the disk, closes it, renames it
  /// over the file it replaces and writes the directory through as well.
  void Commit();
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  ReplacementFile(OutputFile output, std::string temporary, std::string target, int slot)
      : output_(std::move(output)),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        slot_(slot) {}
  // Where the temporary file goes and what it replaces.
  struct Place {
    std::string target;  // the file replaced, after symbolic links
    bool exists = false;
    struct stat old {};  // the replaced file's, when it exists
  };
  static Place Locate(const std::string& path, const std::string& shown, bool check_writable);
  static ReplacementFile Make(const std::string& path, const std::string& shown, Listing listing,
                              bool check_writable);

  OutputFile output_;
  std::string temporary_;  // empty once committed or handed on
  std::string target_;
  int slot_ = -1;  // its place among the paths a signal removes
};

}  // namespace citeweld
