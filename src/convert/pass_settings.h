#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace citeweld {

/// Largest record the second pass assembles: 256 MiB of field text.
inline constexpr std::size_t kMaxRecordSize = std::size_t{256} << 20;

/// What both passes need from the conversion parameters.
struct PassSettings {
  int LabelLength = 0;                 ///< L, 0 to 12
  int DataColumn = 1;                  ///< C, 1 to 99 (values below 1 act as 1)
  std::vector<std::string> LabelList;  ///< N = 1 to 12 labels, each exactly L bytes
  std::string PackedLabels;            ///< as built by MakePackedLabels(LabelList)
  /// A record whose field texts together grow past this fails with error 7.
  std::size_t MaxRecordSize = kMaxRecordSize;
};

/// One blank and the label for every label in order, then three blanks.
std::string MakePackedLabels(const std::vector<std::string>& labels);

/// Called with the shared counter after every line (pass one) or record
/// (pass two) it counts.
using Progress = std::function<void(std::int16_t counter)>;

/// The 16-bit counter after `counter`: 32767 is followed by -32768.
constexpr std::int16_t NextCount(std::int16_t counter) {
  return counter == INT16_MAX ? std::int16_t{INT16_MIN}
                              : static_cast<std::int16_t>(counter + 1);
}

}  // namespace citeweld
