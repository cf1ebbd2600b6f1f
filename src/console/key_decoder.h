#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace citeweld {

/// Turns the bytes a terminal sends for key presses into PC keys: cursor,
/// editing and function keys from the escape sequences of xterm, rxvt, the
/// Linux console, screen and tmux (plus whatever the terminal's own terminfo
/// entry adds), Alt combinations, control bytes and UTF-8 characters.
/// Sequences it does not know are dropped whole, never passed on as stray
/// characters. Pure: no terminal access, no clock.
class KeyDecoder {
 public:
  /// How bytes 0x80 and above are read: as UTF-8, or one byte per character
  /// (ISO 8859-1) for a terminal in a legacy locale.
  enum class Charset { kUtf8, kLatin1 };

  explicit KeyDecoder(Charset charset = Charset::kUtf8) : charset_(charset) {}

  /// The terminfo key capabilities that DefineCapability understands, e.g.
  /// "kcuu1", "khome", "kf1", "kEND5".
  static std::span<const std::string_view> CapabilityNames();

  /// Teaches the decoder the terminal's string for a key capability. Returns
  /// false (and changes nothing) for an unknown name or an unusable string.
  bool DefineCapability(std::string_view name, std::string_view sequence);

  /// Makes an escape sequence decode as `key`, over any built-in meaning.
  /// Only sequences that begin with ESC and have at least two bytes are
  /// taken; returns false for any other.
  bool Define(std::string_view sequence, Key key);

  /// Appends bytes read from the terminal and decodes every complete key.
  void Feed(std::string_view bytes);

  /// True when bytes are held back because more may complete them (an ESC,
  /// half an escape sequence, part of a UTF-8 character). The reader then
  /// waits the escape delay for more and calls Expire() if none came.
  bool Waiting() const { return !pending_.empty(); }

  /// No more bytes came within the escape delay: decodes the held-back bytes
  /// as they are (a lone ESC is the Esc key; a cut-off sequence is dropped).
  void Expire();

  bool HasKey() const { return !keys_.empty(); }
  /// Takes the next decoded key, if any.
  std::optional<Key> Next();

  /// Forgets decoded keys and held-back bytes.
  void Clear();

 private:
  // One decoding step at the start of the buffer: `length` bytes consumed
  // (0 means more bytes are needed) and the key they make, if any.
  struct Step {
    std::size_t length = 0;
    std::optional<Key> key;
    // The sequence ran too long: drop its remaining bytes up to its final byte.
    bool overlong = false;
  };

  void Drain(bool at_end);
  Step Decode(std::string_view bytes, bool at_end) const;
  Step DecodeEscape(std::string_view bytes, bool at_end) const;
  Step DecodeHighByte(std::string_view bytes, bool at_end) const;
  // Longest defined sequence at the start of `bytes`; length 0 when none.
  Step LookUp(std::string_view bytes) const;
  // True when `bytes` is a proper prefix of a defined sequence.
  bool IsDefinedPrefix(std::string_view bytes) const;

  Charset charset_;
  std::map<std::string, Key, std::less<>> defined_;
  std::string pending_;
  // Dropping the rest of an overlong escape sequence.
  bool skipping_ = false;
  std::deque<Key> keys_;
};

}  // namespace citeweld
