/*
 * Checks two lookups against plainer answers on pseudo-random data. LabelProbe must agree with the
 * free function IsLabelLine on the same packed labels, and LabelKeyMap must agree with a list of
 * texts searched from front to back. Both tests start their generator from a fixed seed, so a
 * failing case comes back on the next run.
 */
#include "engine/label_probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/clean_up_pass.h"
#include "engine/pass_settings.h"

namespace citeweld {
namespace {

TEST(LabelProbeTest, AgreesWithTheDirectSearchForEveryLabelLength) {
  std::uint32_t state = 7;
  // The low bits of such a generator repeat in short cycles, so only the upper 16 are used, giving
  // 0 to 65535.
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
        // An empty packed text would make the modulo below divide by zero. A cut may start inside
        // one label and run into the next; it has at most L + 2 bytes, with up to 3 random ones
        // behind it.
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

TEST(LabelKeyMapTest, FindsEveryKeyItHoldsAndNoOther) {
  std::uint32_t state = 99;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  for (std::size_t entries : {0u, 1u, 5u, 12u, 40u, 160u}) {
    // Keys of 0 to 16 bytes from a small alphabet, so that many are alike.
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < entries; ++i) {
      std::string text(next() % 17, ' ');
      for (char& c : text) c = "AB "[next() % 3];
      texts.push_back(text);
    }
    LabelKeyMap map(entries);
    std::vector<std::pair<std::string, int>> held;  // the last index set for each text
    for (std::size_t i = 0; i < texts.size(); ++i) {
      map.Set(MakeLabelKey(texts[i].data(), texts[i].size(), texts[i].size()), static_cast<int>(i));
      bool found = false;
      // Texts match only byte for byte, so "A" and "A " need separate entries, while a repeated
      // text keeps its latest index.
      for (auto& [text, index] : held) {
        if (text == texts[i]) {
          index = static_cast<int>(i);
          found = true;
        }
      }
      if (!found) held.emplace_back(texts[i], static_cast<int>(i));
    }
    for (const auto& [text, index] : held) {
      EXPECT_EQ(map.Find(MakeLabelKey(text.data(), text.size(), text.size())), index)
          << entries << " entries, key '" << text << "'";
    }
    for (int i = 0; i < 200; ++i) {
      std::string text(next() % 17, ' ');
      // No stored key holds a 'C', so a text with one must give -1; a text without may still hit.
      for (char& c : text) c = "ABC "[next() % 4];
      int expected = -1;
      for (const auto& [held_text, index] : held) {
        if (held_text == text) expected = index;
      }
      EXPECT_EQ(map.Find(MakeLabelKey(text.data(), text.size(), text.size())), expected)
          << entries << " entries, key '" << text << "'";
    }
  }
}

}  // namespace
}  // namespace citeweld
