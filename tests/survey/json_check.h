#pragma once

// A strict reader of one JSON text (RFC 8259), for the survey's --json:
// it reads the whole text or says where and why it is not well formed.

#include <string>
#include <string_view>
#include <vector>

namespace citeweld {

/// One JSON text read back: the keys of its top-level object, in order.
struct JsonRead {
  std::vector<std::string> keys;
  std::string error;  ///< empty when the text is well formed
  bool Ok() const { return error.empty(); }
};

/// Reads `text` as one JSON object, blanks around it allowed. The text must
/// be valid UTF-8; strings hold no control character unescaped; no object
/// holds a key twice; numbers are as JSON writes them.
JsonRead ReadJsonObject(std::string_view text);

}  // namespace citeweld
