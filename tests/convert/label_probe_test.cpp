#include "convert/label_probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/clean_up_pass.h"
#include "convert/pass_settings.h"

namespace citeweld {
namespace {

TEST(LabelProbeTest, AgreesWithTheDirectSearchForEveryLabelLength) {
  std::uint32_t state = 7;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  // A small alphabet with blanks, so that probes often occur in the labels.
  const std::string alphabet = "  AB1-";
  const auto text = [&](std::size_t size) {
    std::string s;
    for (std::size_t i = 0; i < size; ++i) s += alphabet[next() % alphabet.size()];
    return s;
  };
  for (int l = 0; l <= 12; ++l) {
    for (int set = 0; set < 20; ++set) {
      std::vector<std::string> labels;
      for (std::size_t n = 1 + next() % 12; n > 0; --n) labels.push_back(text(l));
      const std::string packed = MakePackedLabels(labels);
      const LabelProbe probe(l, packed);
      for (int i = 0; i < 200; ++i) {
        // Lines of every length around L, half of them cut from the labels.
        std::string line = text(next() % (l + 20));
        if (i % 2 == 0 && !packed.empty()) {
          const std::size_t from = next() % packed.size();
          line = packed.substr(from, next() % (l + 3)) + line.substr(0, next() % 4);
        }
        EXPECT_EQ(probe.IsLabelLine(line), IsLabelLine(line, l, packed))
            << "L " << l << ", packed '" << packed << "', line '" << line << "'";
      }
    }
  }
}

}  // namespace
}  // namespace citeweld
