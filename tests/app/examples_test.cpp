// The example downloads in examples/ go through the whole program: the form
// typed as their parameters.txt says, then Begin Processing File. Their
// result must equal expected.csv byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "console/scripted_console.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The entries of parameters.txt ("Prompt: value"), in order.
std::vector<std::pair<std::string, std::string>> Entries(const fs::path& path) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::istringstream in(ReadAll(path));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(": ");
    entries.emplace_back(line.substr(0, colon), line.substr(colon + 2));
  }
  return entries;
}

// Types a value into a form entry of `width` cells: a value that fills the
// entry moves on by itself, any other is confirmed with Enter.
void Enter(ScriptedConsole& console, const std::string& value, std::size_t width) {
  console.Type(value);
  if (value.size() < width) console.Press(Key::Char('\r'));
}

TEST(ExamplesTest, EveryExampleGivesItsExpectedOutput) {
  const fs::path examples = fs::path(CITEWELD_SOURCE_DIR) / "examples";
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(examples)) {
    if (!fs::exists(entry.path() / "parameters.txt")) continue;
    const std::string name = entry.path().filename().string();
    testing::TempDir dir;
    fs::copy(entry.path() / "download.txt", dir.path() / "download.txt");
    const auto entries = Entries(entry.path() / "parameters.txt");
    ScriptedConsole console;
    console.Press(Key::Char('1'));
    std::size_t label_length = 0;
    for (const auto& [prompt, value] : entries) {
      const bool label = prompt.rfind("Field ", 0) == 0 && prompt != "Field Label Length";
      const bool number = prompt.rfind("Number", 0) == 0 || prompt.rfind("Field Label", 0) == 0 ||
                          prompt.rfind("Beginning", 0) == 0;
      if (prompt == "Field Label Length") label_length = std::stoul(value);
      Enter(console, value, label ? label_length : number ? 2 : 30);
    }
    console.Press(Key::Char('2')).Press(Key::Char(' ')).Press(Key::Char('4'));
    SharedState state;
    EXPECT_EQ(MainLoop(console, state), 0) << name;
    EXPECT_TRUE(console.ScriptDone()) << name;
    const std::string expected = ReadAll(entry.path() / "expected.csv");
    EXPECT_EQ(dir.ReadFile("RESULT.CSV"), expected) << name;
    ++checked;
  }
  EXPECT_GE(checked, 3);
}

}  // namespace
}  // namespace citeweld
