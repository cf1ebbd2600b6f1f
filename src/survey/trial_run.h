#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/pass_settings.h"
#include "survey/marked_sample.h"

namespace citeweld {

/// The fields of one row of a trial: the numbers of the marked lines each
/// field holds, in the order they stand in it.
using RowMarks = std::vector<std::vector<std::uint32_t>>;

/// Memory that one trial keeps for the next.
struct TrialBuffers {
  std::string work;
  std::vector<std::string> fields;
  RowMarks marks;
};

/// Runs both passes with `settings` on the first `citations` citations of
/// `marked` and calls `row` with the marks of every record pass two builds,
/// in order. False when the passes fail (a record too large, a read past
/// the work file's end).
bool RunTrial(const MarkedSample& marked, const PassSettings& settings, std::size_t citations,
              TrialBuffers& buffers, const std::function<void(const RowMarks&)>& row);

}  // namespace citeweld
