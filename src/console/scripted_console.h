#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "console/console.h"

namespace citeweld {

/// Thrown by ScriptedConsole::ReadKey when the script has no keys left, so
/// that a test run ends wherever the program waits next.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

/// A console for tests: the same screen model, keys from a queue.
class ScriptedConsole : public Console {
 public:
  ScriptedConsole() = default;
  explicit ScriptedConsole(std::initializer_list<Key> keys) { Press(keys); }

  /// Queues keys.
  ScriptedConsole& Press(Key key);
  ScriptedConsole& Press(std::initializer_list<Key> keys);
  /// Queues every byte of `text` as a one-character key.
  ScriptedConsole& Type(std::string_view text);
  /// Queues an action that runs on the screen when the program asks for the
  /// key after it, for example to change a cell under a field being edited.
  ScriptedConsole& Then(std::function<void(Screen&)> action);

  Key ReadKey() override;
  void Refresh() override { ++refreshes_; }

  bool ScriptDone() const { return script_.empty(); }
  int KeysRead() const { return keys_read_; }
  int Refreshes() const { return refreshes_; }

  /// Text of a row from `column` on, `length` bytes (up to column 80).
  std::string Text(int row, int column, int length) const;

 private:
  std::deque<std::variant<Key, std::function<void(Screen&)>>> script_;
  int keys_read_ = 0;
  int refreshes_ = 0;
};

}  // namespace citeweld
