#pragma once

// `citeweld convert` run in the test's process, with what it wrote on
// standard error, and a strict reader of the CSV it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/convert.h"

namespace citeweld::testing {

inline std::string Sample(const std::string& name) {
  return (std::filesystem::path(CITEWELD_SAMPLES_DIR) / name).string();
}

struct Ran {
  int status;
  std::string err;
};

inline Ran Convert(const std::vector<std::string>& args) {
  ::testing::internal::CaptureStderr();
  const int status = RunConvert(args);
  return {status, ::testing::internal::GetCapturedStderr()};
}

/// RFC 4180 rows of quoted fields, CR LF after each; fails the test on
/// anything else.
inline std::vector<std::vector<std::string>> CsvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::size_t i = 0;
  while (i < csv.size()) {
    std::vector<std::string> row;
    for (;;) {
      EXPECT_EQ(csv[i], '"') << "at byte " << i;
      std::string field;
      for (++i; i < csv.size(); ++i) {
        if (csv[i] != '"') {
          field += csv[i];
        } else if (i + 1 < csv.size() && csv[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          break;
        }
      }
      row.push_back(field);
      ++i;
      if (csv.compare(i, 2, "\r\n") == 0) break;
      EXPECT_EQ(csv[i], ',') << "at byte " << i;
      ++i;
    }
    i += 2;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace citeweld::testing
