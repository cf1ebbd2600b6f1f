#include "console/key_decoder.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdint>
#include <vector>

#include "console/cp437.h"

namespace citeweld {
namespace {

constexpr std::uint8_t kEscByte = 0x1B;
// An escape sequence longer than this is not a key; it is dropped.
constexpr std::size_t kLongestSequence = 64;

// Keys that take Shift, Alt and Ctrl, before the modifiers are applied.
enum BaseKey : int { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kF1 };
// kF1 + n is function key n + 1, up to F12.
constexpr int kF12 = kF1 + 11;

// Modifier bits as xterm counts them: its parameter is 1 + the bits.
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;
constexpr int kMetaBit = 8;

// PC codes of a cursor or editing key: plain (and with Shift), Ctrl, Alt.
struct NavCodes {
  std::uint8_t plain, ctrl, alt;
};
constexpr std::array<NavCodes, 10> kNavCodes = {{
    {pc::kUp, 141, 152},
    {pc::kDown, 145, 160},
    {pc::kLeft, pc::kCtrlLeft, 155},
    {pc::kRight, pc::kCtrlRight, 157},
    {pc::kHome, pc::kCtrlHome, 151},
    {pc::kEnd, pc::kCtrlEnd, 159},
    {pc::kPgUp, pc::kCtrlPgUp, 153},
    {pc::kPgDn, pc::kCtrlPgDn, 161},
    {pc::kIns, 146, 162},
    {pc::kDel, 147, 163},
}};

constexpr Key kEscKey = Key::Char(ascii::kEsc);
constexpr Key kEnterKey = Key::Char(ascii::kEnter);
constexpr Key kBackTab = Key::Extended(15);
constexpr Key kAltBackspace = Key::Extended(14);
constexpr Key kAltEnter = Key::Extended(28);
constexpr Key kCtrlSpace = Key::Extended(3);

// PC Alt codes of the printable ASCII characters (0: none).
constexpr std::array<std::uint8_t, 128> kAltCodes = [] {
  std::array<std::uint8_t, 128> codes{};
  auto row = [&codes](std::string_view keys, int first) {
    for (char c : keys) codes[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(first++);
  };
  row("qwertyuiop[]", 16);
  row("QWERTYUIOP{}", 16);
  row("asdfghjkl;'`", 30);
  row("ASDFGHJKL:\"~", 30);
  row("\\zxcvbnm,./", 43);
  row("|ZXCVBNM<>?", 43);
  row("1234567890-=", 120);
  row("!@#$%^&*()_+", 120);
  return codes;
}();

std::optional<Key> AltOf(std::uint8_t c) {
  if (c >= 128 || kAltCodes[c] == 0) return std::nullopt;
  return Key::Extended(kAltCodes[c]);
}

// The key for base key `base` with modifier bits `bits`; Ctrl wins over
// Alt, Alt over Shift.
Key ModifiedKey(int base, int bits) {
  const bool ctrl = (bits & kCtrlBit) != 0;
  const bool alt = (bits & (kAltBit | kMetaBit)) != 0;
  const bool shift = (bits & kShiftBit) != 0;
  if (base < kF1) {
    const NavCodes& codes = kNavCodes[static_cast<std::size_t>(base)];
    return Key::Extended(ctrl ? codes.ctrl : alt ? codes.alt : codes.plain);
  }
  const int f = base - kF1;
  if (f < 10) {
    const int first = ctrl ? pc::kCtrlF1 : alt ? pc::kAltF1 : shift ? pc::kShiftF1 : pc::kF1;
    return Key::Extended(static_cast<std::uint8_t>(first + f));
  }
  const int first = ctrl ? 137 : alt ? 139 : shift ? 135 : pc::kF11;
  return Key::Extended(static_cast<std::uint8_t>(first + f - 10));
}

// The same key with Alt held, for sequences prefixed by another ESC.
std::optional<Key> WithAlt(Key key) {
  if (!key.extended) return AltOf(key.code);
  for (const NavCodes& codes : kNavCodes) {
    if (key.code == codes.plain) return Key::Extended(codes.alt);
  }
  if (key.code >= pc::kF1 && key.code <= pc::kF10) {
    return Key::Extended(static_cast<std::uint8_t>(key.code - pc::kF1 + pc::kAltF1));
  }
  if (key.code == pc::kF11 || key.code == pc::kF12) {
    return Key::Extended(static_cast<std::uint8_t>(key.code - pc::kF11 + 139));
  }
  return key;
}

// xterm's modifier parameter (absent: -1) as bits; nullopt when invalid.
std::optional<int> ModifierBits(int parameter) {
  if (parameter < 0) return 0;
  if (parameter < 1 || parameter > 16) return std::nullopt;
  return parameter - 1;
}

// Base key of a final letter of CSI or SS3: arrows, Home, End, F1-F4.
std::optional<int> LetterBase(std::uint8_t final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF1 + 1;
    case 'R': return kF1 + 2;
    case 'S': return kF1 + 3;
    default: return std::nullopt;
  }
}

// Base key (and any modifier the number implies) of a VT220-style
// "ESC [ n ~" sequence.
struct TildeKey {
  int base;
  int bits;
};
std::optional<TildeKey> TildeBase(int n) {
  switch (n) {
    case 1: case 7: return TildeKey{kHome, 0};
    case 2: return TildeKey{kIns, 0};
    case 3: return TildeKey{kDel, 0};
    case 4: case 8: return TildeKey{kEnd, 0};
    case 5: return TildeKey{kPgUp, 0};
    case 6: return TildeKey{kPgDn, 0};
    case 11: case 12: case 13: case 14: case 15: return TildeKey{kF1 + n - 11, 0};
    case 17: case 18: case 19: case 20: case 21: return TildeKey{kF1 + n - 12, 0};
    case 23: return TildeKey{kF1 + 10, 0};
    case 24: return TildeKey{kF12, 0};
    // rxvt and the Linux console: F13 to F20 are Shift+F3 to Shift+F10.
    case 25: case 26: return TildeKey{kF1 + n - 23, kShiftBit};
    case 28: case 29: return TildeKey{kF1 + n - 24, kShiftBit};
    case 31: case 32: case 33: case 34: return TildeKey{kF1 + n - 25, kShiftBit};
    default: return std::nullopt;
  }
}

// The code page 437 byte that shows Unicode character `u`, for u >= 0x80.
std::optional<std::uint8_t> Cp437Byte(char32_t u) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (Cp437ToUnicode(static_cast<std::uint8_t>(b)) == u) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

std::optional<Key> CharacterKey(char32_t u) {
  if (u < 0x80) return Key::Char(static_cast<std::uint8_t>(u));
  if (auto b = Cp437Byte(u)) return Key::Char(*b);
  return std::nullopt;
}

// A key that a terminal reports as a code point and modifiers ("CSI u" and
// xterm's "CSI 27 ; m ; code ~").
std::optional<Key> CodePointKey(int code, int modifier) {
  const auto bits = ModifierBits(modifier);
  if (!bits || code < 0) return std::nullopt;
  const bool alt = (*bits & (kAltBit | kMetaBit)) != 0;
  const bool ctrl = (*bits & kCtrlBit) != 0;
  const bool shift = (*bits & kShiftBit) != 0;
  switch (code) {
    case 13: return alt ? kAltEnter : kEnterKey;
    case 27: return kEscKey;
    case 9: return shift ? kBackTab : Key::Char(ascii::kTab);
    case 8: case 127: return alt ? kAltBackspace : Key::Char(ascii::kBackspace);
    default: break;
  }
  if (code >= 0x20 && code < 0x7F) {
    auto c = static_cast<std::uint8_t>(code);
    if (alt) return AltOf(c);
    if (ctrl && (c == ' ' || c == '@')) return kCtrlSpace;
    if (ctrl && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      return Key::Char(static_cast<std::uint8_t>(c & 0x1F));
    }
    if (shift) c = UpperCaseByte(c);
    return Key::Char(c);
  }
  if (code >= 0x80 && code <= 0x10FFFF && !alt && !ctrl) {
    return CharacterKey(static_cast<char32_t>(code));
  }
  return std::nullopt;
}

// Numeric parameters of a CSI sequence ("1;5" -> 1, 5; an empty field is
// -1). nullopt when they hold anything but digits and semicolons.
std::optional<std::vector<int>> Parameters(std::string_view text) {
  std::vector<int> values;
  if (text.empty()) return values;
  int value = -1;
  for (char c : text) {
    if (c == ';') {
      values.push_back(value);
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 0x10FFFF) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  values.push_back(value);
  return values;
}

// The key of a complete CSI sequence: parameter text and final byte.
std::optional<Key> CsiKey(std::string_view parameter_text, std::uint8_t final) {
  const auto parameters = Parameters(parameter_text);
  if (!parameters) return std::nullopt;  // private markers, reports, intermediates
  const std::vector<int>& p = *parameters;
  auto at = [&p](std::size_t i) { return i < p.size() ? p[i] : -1; };

  switch (final) {
    case '~': {
      if (p.size() == 3 && p[0] == 27) return CodePointKey(p[2], p[1]);
      if (p.size() > 2) return std::nullopt;
      const auto tilde = TildeBase(at(0));
      const auto bits = ModifierBits(at(1));
      if (!tilde || !bits) return std::nullopt;
      return ModifiedKey(tilde->base, tilde->bits | *bits);
    }
    case '$': case '^': case '@': {  // rxvt: Shift, Ctrl, Ctrl+Shift
      if (p.size() != 1) return std::nullopt;
      const auto tilde = TildeBase(p[0]);
      if (!tilde) return std::nullopt;
      const int bits = final == '$' ? kShiftBit : final == '^' ? kCtrlBit : kCtrlBit | kShiftBit;
      return ModifiedKey(tilde->base, tilde->bits | bits);
    }
    case 'u':
      if (p.empty() || p.size() > 3) return std::nullopt;
      return CodePointKey(p[0], at(1));
    case 'a': case 'b': case 'c': case 'd':  // rxvt: Shift+arrows
      if (!p.empty()) return std::nullopt;
      return ModifiedKey(*LetterBase(static_cast<std::uint8_t>(final - 'a' + 'A')), kShiftBit);
    case 'Z':
      return p.empty() ? std::optional<Key>(kBackTab) : std::nullopt;
    default:
      break;
  }
  const auto base = LetterBase(final);
  // "ESC [ A" or "ESC [ 1 ; m A"; other first numbers are reports.
  if (!base || p.size() > 2 || (at(0) != -1 && at(0) != 1)) return std::nullopt;
  const auto bits = ModifierBits(at(1));
  if (!bits) return std::nullopt;
  return ModifiedKey(*base, *bits);
}

// The key of a complete SS3 sequence ("ESC O" [digits] final).
std::optional<Key> Ss3Key(std::string_view parameter_text, std::uint8_t final) {
  const auto parameters = Parameters(parameter_text);
  if (!parameters || parameters->size() > 2) return std::nullopt;
  // Old xterms send "ESC O 5 A", newer ones "ESC O 1 ; 5 A".
  const auto bits = ModifierBits(parameters->empty() ? -1 : parameters->back());
  if (!bits) return std::nullopt;
  if (const auto base = LetterBase(final)) return ModifiedKey(*base, *bits);
  switch (final) {
    case 'a': case 'b': case 'c': case 'd':  // rxvt: Ctrl+arrows
      return ModifiedKey(*LetterBase(static_cast<std::uint8_t>(final - 'a' + 'A')), kCtrlBit);
    case 'M': return kEnterKey;  // keypad Enter
    case 'I': return Key::Char(ascii::kTab);
    case 'X': return Key::Char('=');
    default: break;
  }
  // Keypad in application mode: j..y are * + , - . / 0-9.
  static constexpr std::string_view kKeypad = "*+,-./0123456789";
  if (final >= 'j' && final <= 'y') return Key::Char(static_cast<std::uint8_t>(kKeypad[final - 'j']));
  return std::nullopt;
}

// Length of the UTF-8 sequence that `lead` starts; 0 when it starts none.
std::size_t Utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

std::uint8_t ByteAt(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

struct CapabilityKey {
  std::string_view name;
  Key key;
};
constexpr auto X = Key::Extended;
constexpr CapabilityKey kCapabilities[] = {
    {"kcuu1", X(pc::kUp)}, {"kcud1", X(pc::kDown)}, {"kcub1", X(pc::kLeft)},
    {"kcuf1", X(pc::kRight)}, {"khome", X(pc::kHome)}, {"kend", X(pc::kEnd)},
    {"kpp", X(pc::kPgUp)}, {"knp", X(pc::kPgDn)}, {"kich1", X(pc::kIns)},
    {"kdch1", X(pc::kDel)},
    // Shifted keys are the plain PC keys.
    {"kri", X(pc::kUp)}, {"kind", X(pc::kDown)}, {"kLFT", X(pc::kLeft)},
    {"kRIT", X(pc::kRight)}, {"kHOM", X(pc::kHome)}, {"kEND", X(pc::kEnd)},
    {"kPRV", X(pc::kPgUp)}, {"kNXT", X(pc::kPgDn)}, {"kIC", X(pc::kIns)},
    {"kDC", X(pc::kDel)},
    {"kf1", X(59)}, {"kf2", X(60)}, {"kf3", X(61)}, {"kf4", X(62)}, {"kf5", X(63)},
    {"kf6", X(64)}, {"kf7", X(65)}, {"kf8", X(66)}, {"kf9", X(67)}, {"kf10", X(68)},
    {"kf11", X(pc::kF11)}, {"kf12", X(pc::kF12)},
    {"kent", kEnterKey}, {"kcbt", kBackTab}, {"kbs", Key::Char(ascii::kBackspace)},
    // Extended capabilities: suffix 3 is Alt, 5 is Ctrl.
    {"kUP3", X(152)}, {"kUP5", X(141)}, {"kDN3", X(160)}, {"kDN5", X(145)},
    {"kLFT3", X(155)}, {"kLFT5", X(pc::kCtrlLeft)}, {"kRIT3", X(157)},
    {"kRIT5", X(pc::kCtrlRight)}, {"kHOM3", X(151)}, {"kHOM5", X(pc::kCtrlHome)},
    {"kEND3", X(159)}, {"kEND5", X(pc::kCtrlEnd)}, {"kPRV3", X(153)},
    {"kPRV5", X(pc::kCtrlPgUp)}, {"kNXT3", X(161)}, {"kNXT5", X(pc::kCtrlPgDn)},
};

constexpr std::array<std::string_view, std::size(kCapabilities)> kCapabilityNames = [] {
  std::array<std::string_view, std::size(kCapabilities)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kCapabilities[i].name;
  return names;
}();

}  // namespace

std::span<const std::string_view> KeyDecoder::CapabilityNames() { return kCapabilityNames; }

bool KeyDecoder::DefineCapability(std::string_view name, std::string_view sequence) {
  for (const CapabilityKey& capability : kCapabilities) {
    if (capability.name != name) continue;
    // Backspace's single bytes (8 and 127) are always known.
    if (name == "kbs" && sequence.size() == 1 &&
        (sequence[0] == '\b' || sequence[0] == '\x7f')) {
      return true;
    }
    return Define(sequence, capability.key);
  }
  return false;
}

bool KeyDecoder::Define(std::string_view sequence, Key key) {
  if (sequence.size() < 2 || sequence.size() > kLongestSequence ||
      ByteAt(sequence, 0) != kEscByte) {
    return false;
  }
  defined_.insert_or_assign(std::string(sequence), key);
  return true;
}

void KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  Drain(false);
}

void KeyDecoder::Expire() { Drain(true); }

std::optional<Key> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Clear() {
  pending_.clear();
  skipping_ = false;
  keys_.clear();
}

void KeyDecoder::Drain(bool at_end) {
  std::string_view rest = pending_;
  std::size_t used = 0;
  while (used < rest.size()) {
    if (skipping_) {
      const auto b = ByteAt(rest, used);
      if (b < 0x20 || b > 0x7E) {
        skipping_ = false;
      } else {
        ++used;
        skipping_ = b < 0x40;  // the final byte ends the sequence
      }
      continue;
    }
    const Step step = Decode(rest.substr(used), at_end);
    if (step.length == 0) break;
    used += step.length;
    skipping_ = step.overlong;
    if (step.key) keys_.push_back(*step.key);
  }
  pending_.erase(0, used);
}

KeyDecoder::Step KeyDecoder::Decode(std::string_view bytes, bool at_end) const {
  const std::uint8_t b = ByteAt(bytes, 0);
  if (b == kEscByte) return DecodeEscape(bytes, at_end);
  if (b >= 0x80) return DecodeHighByte(bytes, at_end);
  switch (b) {
    case 0: return {1, kCtrlSpace};
    case 8: case 127: return {1, Key::Char(ascii::kBackspace)};
    case 13: return {1, kEnterKey};  // Ctrl-J (10) is a byte of its own
    default: return {1, Key::Char(b)};
  }
}

KeyDecoder::Step KeyDecoder::DecodeEscape(std::string_view bytes, bool at_end) const {
  // The terminal's own sequences come before the built-in grammar.
  if (!at_end && IsDefinedPrefix(bytes)) return {};
  if (const Step defined = LookUp(bytes); defined.length != 0) return defined;

  if (bytes.size() == 1) return at_end ? Step{1, kEscKey} : Step{};
  const std::uint8_t second = ByteAt(bytes, 1);
  const bool introducer = second == '[' || second == 'O';

  // The Linux console's F1-F5: ESC [ [ A..E.
  if (second == '[' && bytes.size() > 2 && bytes[2] == '[') {
    if (bytes.size() == 3) return at_end ? Step{3, std::nullopt} : Step{};
    const std::uint8_t final = ByteAt(bytes, 3);
    if (final < 0x20 || final > 0x7E) return {3, std::nullopt};  // cut off by a control
    if (final >= 'A' && final <= 'E') return {4, ModifiedKey(kF1 + (final - 'A'), 0)};
    return {4, std::nullopt};
  }

  // An X10 mouse report: ESC [ M and three bytes of any value, all dropped.
  if (second == '[' && bytes.size() > 2 && bytes[2] == 'M') {
    if (bytes.size() < 6) return at_end ? Step{bytes.size(), std::nullopt} : Step{};
    return {6, std::nullopt};
  }

  if (introducer) {
    // Parameter and intermediate bytes, up to the final byte; rxvt ends
    // Shift-modified keys with '$', an intermediate byte elsewhere.
    std::size_t i = 2;
    while (i < bytes.size()) {
      const std::uint8_t x = ByteAt(bytes, i);
      if (x < 0x20 || x > 0x3F || (second == '[' && x == '$')) break;
      ++i;
    }
    if (i >= kLongestSequence) return {i, std::nullopt, true};
    if (i == bytes.size()) {
      if (!at_end) return {};
      // ESC and one printable character is that key with Alt.
      if (bytes.size() == 2) return {2, AltOf(second)};
      return {bytes.size(), std::nullopt};
    }
    const std::uint8_t final = ByteAt(bytes, i);
    if (final < 0x20 || final > 0x7E) return {i, std::nullopt};  // cut off by a control
    const std::string_view parameters = bytes.substr(2, i - 2);
    return {i + 1, second == '[' ? CsiKey(parameters, final) : Ss3Key(parameters, final)};
  }

  if (second == kEscByte) {
    if (bytes.size() == 2) return at_end ? Step{1, kEscKey} : Step{};
    // rxvt's Alt: ESC before a whole escape sequence.
    if (bytes[2] == '[' || bytes[2] == 'O') {
      const Step inner = DecodeEscape(bytes.substr(1), at_end);
      if (inner.length == 0) return {};
      return {inner.length + 1, inner.key ? WithAlt(*inner.key) : std::nullopt};
    }
    return {1, kEscKey};
  }
  if (second >= 0x20 && second <= 0x7E) return {2, AltOf(second)};
  if (second == 8 || second == 127) return {2, kAltBackspace};
  if (second == 13) return {2, kAltEnter};
  if (second >= 0x80) {
    // Alt with a non-ASCII character: dropped whole.
    const Step character = DecodeHighByte(bytes.substr(1), at_end);
    if (character.length == 0) return {};
    return {character.length + 1, std::nullopt};
  }
  return {2, std::nullopt};
}

KeyDecoder::Step KeyDecoder::DecodeHighByte(std::string_view bytes, bool at_end) const {
  const std::uint8_t lead = ByteAt(bytes, 0);
  if (charset_ == Charset::kLatin1) return {1, CharacterKey(lead)};

  const std::size_t length = Utf8Length(lead);
  if (length == 0) return {1, std::nullopt};
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return at_end ? Step{i, std::nullopt} : Step{};
    if (!IsContinuation(ByteAt(bytes, i))) return {i, std::nullopt};
  }
  char32_t u = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) u = (u << 6) | (ByteAt(bytes, i) & 0x3F);
  const bool overlong = (length == 3 && u < 0x800) || (length == 4 && u < 0x10000);
  const bool invalid = overlong || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF;
  return {length, invalid ? std::nullopt : CharacterKey(u)};
}

KeyDecoder::Step KeyDecoder::LookUp(std::string_view bytes) const {
  for (std::size_t length = std::min(bytes.size(), kLongestSequence); length >= 2; --length) {
    auto it = defined_.find(bytes.substr(0, length));
    if (it != defined_.end()) return {length, it->second};
  }
  return {};
}

bool KeyDecoder::IsDefinedPrefix(std::string_view bytes) const {
  for (auto it = defined_.lower_bound(bytes); it != defined_.end(); ++it) {
    if (!std::string_view(it->first).starts_with(bytes)) return false;
    if (it->first.size() > bytes.size()) return true;
  }
  return false;
}

}  // namespace citeweld
