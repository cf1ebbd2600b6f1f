#pragma once

#include <cstddef>
#include <string>

#include "files/byte_stream.h"
#include "files/file_handle.h"

namespace citeweld {

/// A private file in the work directory (WorkDirectory()) that has no name
/// from the moment it is made: it is unlinked at once, so nothing of it is
/// left on any way out, SIGKILL included. Written, then read back from its
/// start. Failures name it "work file in DIR".
class ScratchFile : public ByteSink, public ByteSource {
 public:
  ScratchFile();

  void Write(const char* data, std::size_t size) override;
  /// Reading starts again at the start.
  void Rewind();
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::string shown_;
  FileHandle handle_;
};

}  // namespace citeweld
