// A test program for the terminal console: draws a recognisable pattern and
// writes every key it reads, so that tests in tmux can check what reaches
// the terminal and what comes back from it. "qq" quits with status 0.
//
// Layout (rows counted from 1):
//   1       "KEY ECHO" and the key count
//   2-9     the 256 code page 437 glyphs, 32 a row (byte 32 * (row - 2) + i
//           in column i + 1)
//   11-13   a single-line box "┌─...─┐" / "│ BOX │" / "└─...─┘" at column 1,
//           a double-line box at column 20
//   14      "0123456789ABCDEF" with foreground colour n on black at column
//           n + 1, then the same with background n at columns 17-32
//   15      "LAST #n KEY ..." for the latest key
//   16-23   a scrolling log, one "#n KEY ..." line per key
//   25      a reverse-video bar: "STATUS BAR" at column 1, "LAST" ending in
//           the bottom-right cell
//
// Control keys start test scenarios: Ctrl-B a long busy loop that calls
// RefreshSoon (like a conversion), Ctrl-W a loop that never looks at the
// console, Ctrl-K a segmentation fault, Ctrl-T std::terminate, Ctrl-Y a beep.

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "console/terminal_console.h"

namespace citeweld {
namespace {

constexpr int kLogTop = 16;
constexpr int kLogBottom = 23;

std::string KeyText(Key key) {
  return key.extended ? "KEY 0 " + std::to_string(key.code) : "KEY " + std::to_string(key.code);
}

void DrawPattern(Screen& s) {
  s.PutText(1, 1, "KEY ECHO", kNormalVideo);
  for (int b = 0; b < 256; ++b) {
    const std::string glyph(1, static_cast<char>(b));
    s.PutText(2 + b / 32, 1 + b % 32, glyph, kNormalVideo);
  }
  const std::string rule(8, '\xC4');
  s.PutText(11, 1, "\xDA" + rule + "\xBF", kNormalVideo);
  s.PutText(12, 1, "\xB3 BOX    \xB3", kNormalVideo);
  s.PutText(13, 1, "\xC0" + rule + "\xD9", kNormalVideo);
  const std::string double_rule(8, '\xCD');
  s.PutText(11, 20, "\xC9" + double_rule + "\xBB", kNormalVideo);
  s.PutText(12, 20, "\xBA DOUBLE \xBA", kNormalVideo);
  s.PutText(13, 20, "\xC8" + double_rule + "\xBC", kNormalVideo);
  const std::string digits = "0123456789ABCDEF";
  for (int n = 0; n < 16; ++n) {
    const std::string digit(1, digits[static_cast<std::size_t>(n)]);
    s.PutText(14, 1 + n, digit, MakeColour(n, kBlack));
    s.PutText(14, 17 + n, digit, MakeColour(n == 15 ? kBlack : 15, n));
  }
  s.PutText(25, 1, std::string(80, ' '), kReverseVideo);
  s.PutText(25, 1, "STATUS BAR", kReverseVideo);
  s.PutText(25, 77, "LAST", kReverseVideo);
  s.SetWindow(kLogTop, kLogBottom);
  s.ShowCursor(false);
}

// Keeps calling RefreshSoon for up to 20 seconds, as a conversion does.
void BusyLoop(TerminalConsole& console) {
  Screen& s = console.screen();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (long i = 0; std::chrono::steady_clock::now() < end; ++i) {
    s.PutText(24, 1, "BUSY " + std::to_string(i), kNormalVideo);
    console.RefreshSoon();
  }
}

// Sleeps for up to 20 seconds without looking at the console at all.
void DeafLoop(TerminalConsole& console) {
  console.screen().PutText(24, 1, "DEAF", kNormalVideo);
  console.Refresh();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int Run() {
  TerminalConsole console;
  Screen& s = console.screen();
  DrawPattern(s);
  int count = 0;
  bool last_was_q = false;
  for (;;) {
    const Key key = console.ReadKey();
    ++count;
    // Appended in turn: GCC 12 at -O3 warns falsely (-Wrestrict) on a
    // literal + a temporary string.
    const std::string line =
        std::string("#").append(std::to_string(count)).append(" ").append(KeyText(key));
    s.PutText(1, 12, "COUNT " + std::to_string(count) + "   ", kNormalVideo);
    s.PutText(15, 1, "LAST " + line + std::string(20, ' '), kNormalVideo);
    s.WriteLine(line);
    if (!key.extended) {
      switch (key.code) {
        case 2: BusyLoop(console); break;
        case 23: DeafLoop(console); break;
        case 11: std::raise(SIGSEGV); break;
        case 20: std::terminate();
        case 25: s.Beep(); break;
        default: break;
      }
    }
    const bool q = !key.extended && key.code == 'q';
    if (q && last_was_q) break;
    last_was_q = q;
  }
  console.Restore();
  return 0;
}

}  // namespace
}  // namespace citeweld

int main() {
  std::setlocale(LC_ALL, "");
  try {
    return citeweld::Run();
  } catch (const citeweld::Interrupted& interrupted) {
    return interrupted.exit_status;  // the console's destructor has restored the terminal
  } catch (const std::exception& e) {
    std::fprintf(stderr, "key_echo: %s\n", e.what());
    return 1;
  }
}
