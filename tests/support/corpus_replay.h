#pragma once

// Replays a fuzz target's seed corpus through the target's own checks, so
// that make test runs them without libFuzzer.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace citeweld::testing {

/// Every file of tests/FOLDER/corpus through the fuzz target linked in.
inline void ReplayCorpus(const char* folder) {
  const std::filesystem::path corpus =
      std::filesystem::path(CITEWELD_SOURCE_DIR) / "tests" / folder / "corpus";
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A failed check aborts; this names the input it failed on.
    std::fprintf(stderr, "replaying %s\n", entry.path().filename().c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++files;
  }
  EXPECT_GE(files, 10u) << "corpus missing at " << corpus;
}

}  // namespace citeweld::testing
