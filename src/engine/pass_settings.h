#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace citeweld {

/// Largest record the second pass assembles: 256 MiB of field text.
inline constexpr std::size_t kMaxRecordSize = std::size_t{256} << 20;

/// Most labels a conversion has (N).
inline constexpr int kMaxLabels = 12;
/// Longest field label (L).
inline constexpr int kMaxLabelLength = 12;

/// What both passes need from the conversion parameters.
struct PassSettings {
  /// The settings for `labels` (1 to kMaxLabels, each at most
  /// `label_length` characters, in output order), each filled with blanks
  /// to `label_length` (0 to kMaxLabelLength) as the form stores it, and
  /// packed. Values outside those limits throw std::invalid_argument: the
  /// callers check what users type before.
  PassSettings(const std::vector<std::string>& labels, int label_length, int data_column);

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
/// (pass two) it counts. Refers to a callable without owning or copying it,
/// so that a call costs one indirect call: the callable must outlive the
/// Progress, which is why a pass takes it straight from its caller (a lambda
/// written in the call is fine; a Progress kept in a variable is not). The
/// default Progress is empty and shows nothing, and so is one made from an
/// empty std::function or a null function pointer.
class Progress {
 public:
  Progress() = default;

  template <typename Show>
    requires(!std::is_same_v<std::remove_cvref_t<Show>, Progress> &&
             std::is_object_v<std::remove_reference_t<Show>> &&
             std::is_invocable_v<Show&, std::int16_t>)
  Progress(Show&& show) noexcept {
    if constexpr (std::is_constructible_v<bool, Show&>) {
      if (!static_cast<bool>(show)) return;
    }
    show_ = const_cast<void*>(static_cast<const void*>(std::addressof(show)));
    call_ = [](void* target, std::int16_t counter) {
      (*static_cast<std::remove_reference_t<Show>*>(target))(counter);
    };
  }

  explicit operator bool() const { return call_ != nullptr; }
  void operator()(std::int16_t counter) const { call_(show_, counter); }

 private:
  void* show_ = nullptr;
  void (*call_)(void* show, std::int16_t counter) = nullptr;
};

/// The 16-bit counter after `counter`: 32767 is followed by -32768.
constexpr std::int16_t NextCount(std::int16_t counter) {
  return counter == INT16_MAX ? std::int16_t{INT16_MIN}
                              : static_cast<std::int16_t>(counter + 1);
}

}  // namespace citeweld
