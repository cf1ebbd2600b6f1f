#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files/byte_stream.h"
#include "files/output_file.h"

namespace citeweld {

/// Output that takes the place of a file only once it is whole: written to
/// a temporary file beside it (".NAME.citeweld-XXXXXX", with the mode of
/// the file it replaces, or that of a new file) and renamed over it by
/// Commit(). Until then the file stays as it was. Without Commit() the
/// temporary file is deleted when the object goes, on every way out, and
/// by a signal that ends the program (files/removal_on_signal.h). Through
/// a symbolic link the file it leads to is replaced, and the link stays.
class ReplacementFile : public ByteSink {
 public:
  /// Beside the file a typed name leads to (ResolvePath), listed among the
  /// open files.
  static ReplacementFile Create(std::string_view name);
  /// Beside the file a command line names, exactly as given; not listed;
  /// failures name it.
  static ReplacementFile CreateNamed(const std::string& name);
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
  static ReplacementFile Make(const std::string& path, const std::string& shown, Listing listing);

  OutputFile output_;
  std::string temporary_;  // empty once committed or handed on
  std::string target_;
  int slot_ = -1;  // its place among the paths a signal removes
};

}  // namespace citeweld
