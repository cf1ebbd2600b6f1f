/*
 * Plays back a queue of keys and screen actions in order: ReadKey runs the actions ahead of the
 * next key, returns that key, and throws once the queue is empty.
 */
#include "console/scripted_console.h"

#include <algorithm>

namespace citeweld {

ScriptedConsole& ScriptedConsole::Press(Key key) {
  script_.emplace_back(key);
  return *this;
}

ScriptedConsole& ScriptedConsole::Press(std::initializer_list<Key> keys) {
  for (Key k : keys) Press(k);
  return *this;
}

ScriptedConsole& ScriptedConsole::Type(std::string_view text) {
  for (unsigned char c : text) Press(Key::Char(c));
  return *this;
}

ScriptedConsole& ScriptedConsole::Then(std::function<void(Screen&)> action) {
  script_.emplace_back(std::move(action));
  return *this;
}

Key ScriptedConsole::ReadKey() {
  while (!script_.empty()) {
    auto next = std::move(script_.front());
    // Removed before it runs, so an action may itself queue further entries.
    script_.pop_front();
    if (auto* action = std::get_if<std::function<void(Screen&)>>(&next)) {
      (*action)(screen_);
      continue;
    }
    ++keys_read_;
    return std::get<Key>(next);
  }
  throw ScriptExhausted();
}

std::string ScriptedConsole::Text(int row, int column, int length) const {
  const std::string line = screen_.RowText(row);
  // Column 81 gives offset 80, the row's length, where substr returns an empty string; a larger
  // offset would make it throw.
  const int from = std::clamp(column, 1, kScreenColumns + 1) - 1;
  return line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(std::max(length, 0)));
}

}  // namespace citeweld
