/*
 * Checks the scripted console, which replays queued keys and screen actions through ReadKey and
 * throws ScriptExhausted once no key is left.
 */
#include "console/scripted_console.h"

#include <gtest/gtest.h>

namespace citeweld {
namespace {

TEST(ScriptedConsoleTest, HandsOutKeysInOrderThenThrows) {
  ScriptedConsole console;
  console.Type("a").Press(Key::Extended(pc::kUp));
  EXPECT_EQ(console.ReadKey(), Key::Char('a'));
  EXPECT_EQ(console.ReadKey(), Key::Extended(pc::kUp));
  EXPECT_THROW(console.ReadKey(), ScriptExhausted);
}

TEST(ScriptedConsoleTest, ActionsRunWhenTheNextKeyIsAskedFor) {
  ScriptedConsole console;
  // Then only queues the action, so the cell stays blank until ReadKey is called.
  console.Then([](Screen& s) { s.PutText(5, 5, "X", kNormalVideo); }).Type("k");
  EXPECT_EQ(console.screen().GlyphAt(5, 5), ' ');
  EXPECT_EQ(console.ReadKey(), Key::Char('k'));
  EXPECT_EQ(console.Text(5, 5, 1), "X");
}

}  // namespace
}  // namespace citeweld
