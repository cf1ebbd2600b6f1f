/*
 * Feeds a `KeyDecoder` the bytes that terminals send and checks the keys that come out, each a
 * plain character or an extended PC code. Bytes go in through `Feed`, finished keys are taken with
 * `Next`, and the start of a sequence is held back until more bytes or `Expire` settle it. One
 * table of cases drives two tests, one feeding each case whole and one feeding it byte by byte, so
 * a new row is checked both ways. The other tests cover waiting, defined capabilities, Latin-1,
 * random input and clearing.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace citeweld {
namespace {

// Short forms that keep the table readable: `X(72)` is the up arrow's extended code, while `C(72)`
// would be the letter H.
constexpr Key X(std::uint8_t code) { return Key::Extended(code); }
constexpr Key C(std::uint8_t code) { return Key::Char(code); }

// Turns keys into text so that a failed comparison prints the codes: `{X(72), C('x')}` becomes
// "(0,72)(120)".
std::string Show(const std::vector<Key>& keys) {
  std::ostringstream out;
  // Without the conversion to `int` the stream would print the 8-bit code as a character.
  for (Key k : keys) out << (k.extended ? "(0," : "(") << int{k.code} << ")";
  return out.str();
}

// Takes the finished keys until `Next` has none to give. Bytes still held back stay in the
// decoder, which is why it is passed by reference.
std::vector<Key> TakeAll(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (auto key = decoder.Next()) keys.push_back(*key);
  return keys;
}

// Feeds the bytes in one piece, lets the escape delay pass, returns the keys.
std::vector<Key> Decode(std::string_view bytes, KeyDecoder decoder = KeyDecoder()) {
  // The decoder is the function's own copy: capabilities defined by the caller apply here, but
  // these bytes leave the caller's decoder as it was.
  decoder.Feed(bytes);
  // Needed for input that ends in an unfinished sequence: a lone ESC is held back until this call
  // makes it the Esc key.
  decoder.Expire();
  return TakeAll(decoder);
}

struct Case {
  const char* name;
  // A string rather than a `const char*`, because input may hold a NUL; the "ctrl space" row
  // builds its one byte by count, as a literal would end at it.
  std::string bytes;
  // Empty when the input must be swallowed without giving a key.
  std::vector<Key> keys;
};

// A hex escape takes in every hex digit that follows, so rows such as "alt 1" split the literal
// after `\x1b`. Function keys F1 to F10 count up from 59 plain, 84 with Shift, 94 with Ctrl and
// 104 with Alt: Shift F5 is 84 + 4 = 88. An x10 mouse report is ESC [ M and three more bytes of
// any value, so in "\x1b[M !!x" only the x is left as a key.
const std::vector<Case>& Cases() {
  // Built on the first call and shared by the tests that walk the table.
  static const std::vector<Case> cases = {
      // xterm, normal cursor mode.
      {"xterm up", "\x1b[A", {X(72)}},
      {"xterm down", "\x1b[B", {X(80)}},
      {"xterm right", "\x1b[C", {X(77)}},
      {"xterm left", "\x1b[D", {X(75)}},
      {"xterm home", "\x1b[H", {X(71)}},
      {"xterm end", "\x1b[F", {X(79)}},
      // xterm, application cursor mode (what terminfo's kcuu1 names).
      {"app up", "\x1bOA", {X(72)}},
      {"app left", "\x1bOD", {X(75)}},
      {"app home", "\x1bOH", {X(71)}},
      {"app end", "\x1bOF", {X(79)}},
      // VT220 keys, as xterm, screen, tmux and the Linux console send them.
      {"vt220 home", "\x1b[1~", {X(71)}},
      {"vt220 insert", "\x1b[2~", {X(82)}},
      {"vt220 delete", "\x1b[3~", {X(83)}},
      {"vt220 end", "\x1b[4~", {X(79)}},
      {"vt220 pgup", "\x1b[5~", {X(73)}},
      {"vt220 pgdn", "\x1b[6~", {X(81)}},
      // Function keys.
      {"ss3 F1", "\x1bOP", {X(59)}},
      {"ss3 F4", "\x1bOS", {X(62)}},
      {"F5", "\x1b[15~", {X(63)}},
      {"F6", "\x1b[17~", {X(64)}},
      {"F10", "\x1b[21~", {X(68)}},
      {"F11", "\x1b[23~", {X(133)}},
      {"F12", "\x1b[24~", {X(134)}},
      // xterm modifiers ;2 Shift, ;3 Alt, ;5 Ctrl.
      {"shift F2", "\x1b[1;2Q", {X(85)}},
      {"shift F5", "\x1b[15;2~", {X(88)}},
      {"ctrl F1", "\x1b[1;5P", {X(94)}},
      {"alt F1", "\x1b[1;3P", {X(104)}},
      {"ctrl F12", "\x1b[24;5~", {X(138)}},
      {"old xterm shift F1", "\x1bO2P", {X(84)}},
      {"ctrl end", "\x1b[1;5F", {X(117)}},
      {"ctrl end as tilde", "\x1b[4;5~", {X(117)}},
      {"ctrl home", "\x1b[1;5H", {X(119)}},
      {"ctrl pgup", "\x1b[5;5~", {X(132)}},
      {"ctrl pgdn", "\x1b[6;5~", {X(118)}},
      {"ctrl left", "\x1b[1;5D", {X(115)}},
      {"ctrl right", "\x1b[1;5C", {X(116)}},
      {"shift up is up", "\x1b[1;2A", {X(72)}},
      {"alt up", "\x1b[1;3A", {X(152)}},
      // rxvt.
      {"rxvt home", "\x1b[7~", {X(71)}},
      {"rxvt end", "\x1b[8~", {X(79)}},
      {"rxvt F1", "\x1b[11~", {X(59)}},
      {"rxvt shift F2", "\x1b[12$", {X(85)}},
      {"rxvt ctrl end", "\x1b[8^", {X(117)}},
      {"rxvt ctrl home", "\x1b[7^", {X(119)}},
      {"rxvt ctrl left", "\x1bOd", {X(115)}},
      {"rxvt shift up", "\x1b[a", {X(72)}},
      {"rxvt alt up", "\x1b\x1b[A", {X(152)}},
      {"rxvt alt F1", "\x1b\x1b[11~", {X(104)}},
      // Linux console.
      {"linux F1", "\x1b[[A", {X(59)}},
      {"linux F5", "\x1b[[E", {X(63)}},
      {"linux shift F3", "\x1b[25~", {X(86)}},
      // Keypad in application mode.
      {"keypad enter", "\x1bOM", {C(13)}},
      {"keypad 0", "\x1bOp", {C('0')}},
      {"keypad plus", "\x1bOk", {C('+')}},
      // Keys reported as code points (CSI u, modifyOtherKeys).
      {"csi u alt a", "\x1b[97;3u", {X(30)}},
      {"csi u shift enter", "\x1b[13;2u", {C(13)}},
      {"modify other keys", "\x1b[27;5;13~", {C(13)}},
      {"back tab", "\x1b[Z", {X(15)}},
      // Control bytes.
      {"DEL is backspace", "\x7f", {C(8)}},
      {"BS is backspace", "\b", {C(8)}},
      {"CR is enter", "\r", {C(13)}},
      {"LF (Ctrl-J) is not enter", "\n", {C(10)}},
      {"tab", "\t", {C(9)}},
      {"ctrl space", std::string(1, '\0'), {X(3)}},
      {"ctrl S arrives as a byte", "\x13", {C(19)}},
      {"plain letters", "aZ", {C('a'), C('Z')}},
      // Esc and Alt.
      {"lone esc", "\x1b", {C(27)}},
      {"two escs", "\x1b\x1b", {C(27), C(27)}},
      {"alt x", "\x1bx", {X(45)}},
      {"alt shift x", "\x1bX", {X(45)}},
      {"alt q", "\x1bq", {X(16)}},
      {"alt m", "\x1bm", {X(50)}},
      {"alt 1", "\x1b" "1", {X(120)}},
      {"alt 0", "\x1b" "0", {X(129)}},
      {"alt without a PC code", "\x1b{", {X(26)}},
      {"alt backspace", "\x1b\x7f", {X(14)}},
      {"alt enter", "\x1b\r", {X(28)}},
      {"alt O (not SS3 when nothing follows)", "\x1bO", {X(24)}},
      {"alt [ (not CSI when nothing follows)", "\x1b[", {X(26)}},
      {"esc then sequence", "\x1b\x1b[3~x", {X(163), C('x')}},
      // UTF-8 characters.
      {"e acute", "\xc3\xa9", {C(0x82)}},
      {"y diaeresis", "\xc3\xbf", {C(0x98)}},
      {"no-break space", "\xc2\xa0", {C(0xFF)}},
      {"box horizontal", "\xe2\x94\x80", {C(0xC4)}},
      {"euro has no byte", "\xe2\x82\xac", {}},
      {"emoji has no byte", "\xf0\x9f\x98\x80", {}},
      {"alt e acute", "\x1b\xc3\xa9", {}},
      {"stray continuation", "\xa9z", {C('z')}},
      {"invalid byte", "\xff", {}},
      {"cut-off character", "\xc3z", {C('z')}},
      {"overlong", "\xe0\x80\x80", {}},
      {"surrogate", "\xed\xa0\x80", {}},
      // Unknown or malformed sequences vanish whole.
      {"unknown tilde", "\x1b[99~", {}},
      {"device attributes report", "\x1b[?1;2c", {}},
      {"cursor position report", "\x1b[12;40R", {}},
      {"focus in", "\x1b[I", {}},
      {"unknown final", "\x1b[1;5X", {}},
      {"paste start", "\x1b[200~", {}},
      {"unknown ss3", "\x1bOz", {}},
      {"unknown linux key", "\x1b[[Z", {}},
      {"bad modifier", "\x1b[1;99A", {}},
      {"cut off at the end", "\x1b[1;5", {}},
      // Mouse reports of a terminal left in mouse mode vanish whole.
      {"sgr mouse report", "\x1b[<0;12;5M", {}},
      {"urxvt mouse report", "\x1b[32;12;5M", {}},
      {"x10 mouse report", "\x1b[M !!x", {C('x')}},
      {"x10 mouse report with high bytes", "\x1b[M\x23\xff\xc3z", {C('z')}},
      {"x10 mouse report cut off", "\x1b[M !", {}},
      {"alt ctrl J", "\x1b\n", {}},
      {"cut off by a control", "\x1b[1\r", {C(13)}},
      {"overlong sequence", "\x1b[" + std::string(80, '1') + "~z", {C('z')}},
      // Several keys in one read.
      {"keys in a row", "\x1b[A\x1b[Bx", {X(72), X(80), C('x')}},
      {"letters around a key", "a\x1b[3~b", {C('a'), X(83), C('b')}},
  };
  return cases;
}

TEST(KeyDecoderTest, DecodesEachSequenceInOnePiece) {
  for (const Case& c : Cases()) {
    // Each case gets a fresh decoder from the default argument, so nothing held back by one row
    // can reach the next.
    EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << "case " << c.name;
  }
}

// Every cut inside a sequence must be survived: for "\x1b[A" the decoder holds ESC, then ESC [,
// and gives the up key only at the A.
TEST(KeyDecoderTest, DecodesTheSameWhenBytesArriveOneByOne) {
  for (const Case& c : Cases()) {
    KeyDecoder decoder;
    // The view points at the loop's own `b`, gone after this step, so the decoder has to keep its
    // own copy of bytes it holds back.
    for (char b : c.bytes) decoder.Feed(std::string_view(&b, 1));
    // Comes only after the last byte; called between bytes it would break sequences into separate
    // keys.
    decoder.Expire();
    EXPECT_EQ(Show(TakeAll(decoder)), Show(c.keys)) << "case " << c.name;
  }
}

TEST(KeyDecoderTest, HoldsBackOnlyWhatMoreBytesCouldComplete) {
  struct Row {
    const char* name;
    std::string bytes;
    // Whether the bytes could still grow into something else, as ESC ESC could become an Alt key
    // with "[A" after it.
    bool waiting;
  };
  const Row rows[] = {
      {"lone esc", "\x1b", true},
      {"csi introducer", "\x1b[", true},
      {"csi parameters", "\x1b[1;5", true},
      {"half a UTF-8 character", "\xe2\x94", true},
      {"two escs may start rxvt alt", "\x1b\x1b", true},
      {"complete sequence", "\x1b[A", false},
      {"alt letter", "\x1bx", false},
      {"plain letter", "a", false},
  };
  for (const Row& row : rows) {
    KeyDecoder decoder;
    decoder.Feed(row.bytes);
    EXPECT_EQ(decoder.Waiting(), row.waiting) << "case " << row.name;
    // While bytes are held back no key may be ready, since the next byte could change what they
    // mean.
    if (row.waiting) {
      EXPECT_FALSE(decoder.HasKey()) << "case " << row.name;
    }
  }
}

TEST(KeyDecoderTest, EscIsReportedOnlyAfterTheDelayAndAKeyAfterItIsAlt) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.Next().has_value()) << "Esc must wait for the escape delay";
  // No `Expire` lies between the two feeds, which is how the decoder sees that the k came within
  // the delay.
  decoder.Feed("k");
  EXPECT_EQ(Show(TakeAll(decoder)), Show({X(37)})) << "Esc then k within the delay is Alt+K";
  EXPECT_FALSE(decoder.Waiting());

  decoder.Feed("\x1b");
  // Settles the held-back ESC as a key of its own, 27, so the k that follows is a plain letter.
  // Both wait in the decoder until taken.
  decoder.Expire();
  decoder.Feed("k");
  EXPECT_EQ(Show(TakeAll(decoder)), Show({C(27), C('k')})) << "after the delay they are two keys";
}

TEST(KeyDecoderTest, TerminalSequencesOverrideAndExtendTheBuiltInOnes) {
  KeyDecoder decoder;
  // Without this definition ESC and a letter read as Alt with that letter, as the "alt shift x"
  // row shows.
  EXPECT_TRUE(decoder.DefineCapability("kcuu1", "\x1b" "A"));  // a VT52-style up key
  EXPECT_TRUE(decoder.DefineCapability("kend", "\x1b[Kq"));   // longer than the CSI grammar sees
  // The same bytes and the same key as the built-in sequence, to show that defining it again does
  // no harm.
  EXPECT_TRUE(decoder.DefineCapability("kEND5", "\x1b[1;5F"));
  EXPECT_EQ(Show(Decode("\x1b" "A", decoder)), Show({X(72)}));

  // By the CSI grammar K is a final byte and would end the sequence here; the longer definition is
  // what makes the decoder wait for the q.
  decoder.Feed("\x1b[K");
  EXPECT_TRUE(decoder.Waiting()) << "a prefix of a defined sequence waits for the rest";
  decoder.Feed("q");
  EXPECT_EQ(Show(TakeAll(decoder)), Show({X(79)}));
  EXPECT_EQ(Show(Decode("\x1b[1;5F", decoder)), Show({X(117)}));
}

TEST(KeyDecoderTest, RejectsUnknownCapabilitiesAndUnusableStrings) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.DefineCapability("kfoo", "\x1b[Q~"));
  EXPECT_FALSE(decoder.DefineCapability("kdch1", "x")) << "a printable byte must stay a letter";
  EXPECT_FALSE(decoder.DefineCapability("kf1", "\x1b")) << "a lone ESC must stay Esc";
  // A single byte is not refused as such: a control byte is accepted, unlike the printable x and
  // the lone ESC above.
  EXPECT_TRUE(decoder.DefineCapability("kbs", "\x7f")) << "DEL is Backspace anyway";
  // The refused definitions must leave no trace: x is still the letter and ESC still Esc.
  EXPECT_EQ(Show(Decode("x\x1b", decoder)), Show({C('x'), C(27)}));

  const auto names = KeyDecoder::CapabilityNames();
  // A sample of the names, so the list may grow without a change here.
  for (std::string_view name : {"kcuu1", "khome", "kend", "kich1", "kdch1", "kf1", "kf12", "kEND5"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

TEST(KeyDecoderTest, Latin1TerminalsSendOneBytePerCharacter) {
  // In the default UTF-8 mode 0xe9 would open a character of several bytes; here each byte stands
  // alone. The middle byte gives no key, so three bytes make two keys.
  KeyDecoder decoder(KeyDecoder::Charset::kLatin1);
  // e acute, the currency sign (no code page 437 byte), y diaeresis.
  EXPECT_EQ(Show(Decode("\xe9\xa4\xff", decoder)), Show({C(0x82), C(0x98)}));
}

TEST(KeyDecoderTest, ArbitraryBytesNeverHangOrLeaveBytesBehind) {
  // Random chunks, rich in the bytes that start and continue sequences.
  static constexpr char kBytes[] = "\x1b\x1b\x1b[[O;;0125~~$^@AZaqu\r\x7f\x00\x80\xc3\xe2\xf0\xff";
  // The length is given because a view made from the pointer alone would end at the NUL inside;
  // the 1 taken off is the literal's own terminator. Bytes listed more than once, such as ESC, are
  // drawn more often.
  constexpr std::string_view kAlphabet(kBytes, sizeof kBytes - 1);  // NUL included
  // A fixed seed gives the same chunks on each run, so the round number in a failure is enough to
  // find it again.
  std::mt19937 random(12345);
  KeyDecoder decoder;
  decoder.DefineCapability("kend", "\x1b[Kq");
  for (int round = 0; round < 5000; ++round) {
    // 1 to 12 bytes, never an empty chunk.
    std::string chunk(random() % 12 + 1, ' ');
    for (char& c : chunk) c = kAlphabet[random() % kAlphabet.size()];
    decoder.Feed(chunk);
    // About one round in three lets the delay pass; in the others, held-back bytes meet the next
    // chunk, so sequences are also cut at random places.
    if (random() % 3 == 0) {
      decoder.Expire();
      ASSERT_FALSE(decoder.Waiting()) << "round " << round << ": bytes left after the delay";
    }
    // The keys themselves are not checked; taking them keeps them from piling up over the rounds.
    TakeAll(decoder);
  }
}

TEST(KeyDecoderTest, ClearForgetsKeysAndHeldBackBytes) {
  KeyDecoder decoder;
  // Leaves both kinds of state behind: two finished keys, and an ESC [ that waits for more.
  decoder.Feed("ab\x1b[");
  decoder.Clear();
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_FALSE(decoder.Waiting());
  // Had the ESC [ survived, this A would complete the up arrow, (0,72), instead of giving the
  // letter, (65).
  EXPECT_EQ(Show(Decode("A", decoder)), Show({C('A')}));
}

}  // namespace
}  // namespace citeweld
