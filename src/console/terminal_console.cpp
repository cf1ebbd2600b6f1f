#include "console/terminal_console.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/key_decoder.h"

namespace citeweld {
namespace {

using Clock = std::chrono::steady_clock;

// How long an ESC may wait for the rest of its sequence.
constexpr int kEscapeDelayMs = 25;
// RefreshSoon redraws when the last refresh is at least this old...
constexpr auto kRefreshInterval = std::chrono::milliseconds(50);
// ...and reads the clock only on every this many calls.
constexpr unsigned kCallsPerClockRead = 256;
// A larger jump of the beep counter is not worth that many bells.
constexpr unsigned kMostBeepsPerRefresh = 100;

// ---- State shared with the signal handlers (async-signal-safe only). ----

// The first end signal (SIGINT, SIGTERM, SIGHUP) not yet acted on; 0: none.
volatile std::sig_atomic_t g_pending_signal = 0;
// Set by SIGWINCH.
volatile std::sig_atomic_t g_resized = 0;
// 1 while the terminal is in the program's modes and needs restoring.
volatile std::sig_atomic_t g_terminal_taken = 0;
// Self-pipe: the handlers write a byte to wake the poll in ReadKey.
int g_wake_read = -1;
int g_wake_write = -1;
// The terminal modes as the shell had them.
termios g_shell_modes{};
// Bytes that put the terminal back (attributes, colours, cursor, screen),
// computed while the terminal is taken over, for the emergency path.
char g_restore_bytes[512];
std::size_t g_restore_length = 0;

// The live console, for std::terminate and exit().
TerminalConsole::Impl* g_console = nullptr;
std::terminate_handler g_previous_terminate = nullptr;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Puts the terminal back from a signal handler: only write(2), tcsetattr.
void EmergencyRestore() {
  if (!g_terminal_taken) return;
  g_terminal_taken = 0;
  WriteAll(STDOUT_FILENO, g_restore_bytes, g_restore_length);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_modes);
}

void WakeUp() {
  if (g_wake_write >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(g_wake_write, &byte, 1);
  }
}

// SIGINT, SIGTERM, SIGHUP: noted for the console to act on. A second one
// while the first is still pending means the program is not listening: the
// terminal is put back here and the process ends.
void OnEndSignal(int signal_number) {
  const int saved_errno = errno;
  if (g_pending_signal != 0) {
    EmergencyRestore();
    ::_exit(128 + signal_number);
  }
  g_pending_signal = signal_number;
  WakeUp();
  errno = saved_errno;
}

void OnResize(int) {
  const int saved_errno = errno;
  g_resized = 1;
  WakeUp();
  errno = saved_errno;
}

// Crashes: put the terminal back, then die of the same signal (the handler
// was installed with SA_RESETHAND, so the default action now applies).
void OnCrash(int signal_number) {
  EmergencyRestore();
  ::raise(signal_number);
}

void OnTerminate();
void RestoreAtExit();

// Removes terminfo padding ("$<5>") from a capability string.
std::string WithoutPadding(const char* capability) {
  std::string out;
  for (const char* p = capability; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

// A terminfo string capability, or nullptr when the terminal has none.
const char* StringCapability(std::string_view name) {
  const std::string copy(name);
  const char* value = tigetstr(copy.c_str());
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

// PC colour numbers (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey; 8-15 bright) as curses colour numbers.
short CursesColour(int pc_colour) {
  static constexpr short kDark[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return static_cast<short>(kDark[pc_colour & 7] + ((pc_colour & 8) != 0 ? 8 : 0));
}

// Splits text into lines of at most `width` characters at blanks.
std::vector<std::string> WrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width <= 0) return lines;
  const auto w = static_cast<std::size_t>(width);
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    while (!word.empty()) {
      const std::size_t room = line.empty() ? w : (line.size() + 1 < w ? w - line.size() - 1 : 0);
      if (word.size() <= room) {
        if (!line.empty()) line.push_back(' ');
        line.append(word);
        word = {};
      } else if (!line.empty()) {
        lines.push_back(line);
        line.clear();
      } else {  // a word wider than the terminal is cut
        lines.emplace_back(word.substr(0, w));
        word.remove_prefix(w);
      }
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

struct TerminalConsole::Impl {
  explicit Impl(Screen& model) : screen(model) {}

  void TakeTerminal();
  void Restore() noexcept;
  void ThrowIfInterrupted() const {
    if (g_pending_signal != 0) throw Interrupted{128 + g_pending_signal};
  }
  Key ReadKey();
  void Refresh();
  void RefreshSoon();

 private:
  enum class ColourMode { kNone, kEight, kSixteen };
  // How a colour attribute is shown: curses attributes and colour pair.
  struct Look {
    attr_t attributes = A_NORMAL;
    short pair = 0;
  };

  void InstallSignalHandlers();
  void RestoreSignalHandlers();
  void SetTerminalModes();
  void PrepareEmergencyRestore();
  void PrepareColours();
  void PrepareGlyphs();
  void PrepareDecoder();
  void WaitForInput();
  void ApplyResize();
  void Draw();
  void DrawModel();
  void DrawNotice();
  void ShowCursor(bool visible);
  bool TooSmall() const { return LINES < kScreenRows || COLS < kScreenColumns; }
  Look LookOf(std::uint8_t colour);
  short PairFor(int foreground, int background);

  Screen& screen;
  SCREEN* terminal = nullptr;
  bool active = false;
  KeyDecoder decoder;

  // The cells as last handed to curses.
  std::array<Cell, kScreenRows * kScreenColumns> shadow{};
  bool shadow_valid = false;
  // The size notice is on the terminal, drawn for this size.
  bool notice_shown = false;
  int notice_rows = 0;
  int notice_columns = 0;
  int cursor_state = -1;
  unsigned beeps_seen = 0;
  Clock::time_point last_refresh{};
  unsigned soon_calls = 0;

  ColourMode colour_mode = ColourMode::kNone;
  std::array<short, 256> pairs{};  // by background * 16 + foreground; 0: none yet
  short next_pair = 1;
  std::array<wchar_t, 256> glyph_char{};
  std::array<attr_t, 256> glyph_attributes{};

  struct sigaction old_end_actions[std::size(kEndSignals)] {};
  struct sigaction old_crash_actions[std::size(kCrashSignals)] {};
  struct sigaction old_resize_action {};
};

void TerminalConsole::Impl::TakeTerminal() {
  if (g_console != nullptr) throw std::logic_error("only one terminal console can exist at a time");
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw std::runtime_error("standard input and output must be a terminal");
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    throw std::runtime_error("the TERM environment variable is not set, so the terminal type is unknown");
  }
  if (::tcgetattr(STDIN_FILENO, &g_shell_modes) != 0) {
    throw std::runtime_error(std::string("cannot read the terminal's modes: ") + std::strerror(errno));
  }
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
  }
  g_wake_read = pipe_ends[0];
  g_wake_write = pipe_ends[1];
  g_pending_signal = 0;
  g_resized = 0;
  // Before newterm, so that curses leaves these signals to us.
  InstallSignalHandlers();

  std::fflush(stdout);
  use_tioctl(TRUE);  // the size the kernel reports beats LINES/COLUMNS
  terminal = newterm(nullptr, stdout, stdin);
  std::string failure;
  if (terminal == nullptr) {
    failure = std::string("the terminal type \"") + term +
              "\" is not known here (no terminfo entry); set TERM to the name of your terminal";
  } else if (StringCapability("cup") == nullptr) {
    failure = std::string("the terminal type \"") + term + "\" cannot place the cursor";
    endwin();
    delscreen(terminal);
    terminal = nullptr;
  }
  if (!failure.empty()) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_modes);
    RestoreSignalHandlers();
    ::close(g_wake_read);
    ::close(g_wake_write);
    g_wake_read = g_wake_write = -1;
    throw std::runtime_error(failure);
  }
  active = true;
  g_console = this;
  PrepareEmergencyRestore();
  g_terminal_taken = 1;
  SetTerminalModes();
  PrepareColours();
  PrepareGlyphs();
  PrepareDecoder();
  g_previous_terminate = std::set_terminate(OnTerminate);
  static bool at_exit_registered = false;
  if (!at_exit_registered) at_exit_registered = std::atexit(RestoreAtExit) == 0;
}

void TerminalConsole::Impl::InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int s : kEndSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;  // file I/O elsewhere must not fail with EINTR
  action.sa_handler = OnEndSignal;
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    sigaction(kEndSignals[i], &action, &old_end_actions[i]);
  }
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, &old_resize_action);

  struct sigaction crash {};
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  crash.sa_handler = OnCrash;
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    sigaction(kCrashSignals[i], &crash, &old_crash_actions[i]);
  }
}

void TerminalConsole::Impl::RestoreSignalHandlers() {
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    sigaction(kEndSignals[i], &old_end_actions[i], nullptr);
  }
  sigaction(SIGWINCH, &old_resize_action, nullptr);
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    sigaction(kCrashSignals[i], &old_crash_actions[i], nullptr);
  }
}

void TerminalConsole::Impl::SetTerminalModes() {
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // the bytes are decoded here, not by curses
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  typeahead(-1);  // never cut a redraw short because keys are waiting
  set_escdelay(kEscapeDelayMs);

  // Ctrl-C stays a signal; Ctrl-\, Ctrl-Z, Ctrl-S, Ctrl-Q, Ctrl-V and
  // Ctrl-O become plain keys.
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    modes.c_lflag |= ISIG;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  def_prog_mode();
}

void TerminalConsole::Impl::PrepareEmergencyRestore() {
  std::string bytes;
  for (const char* name : {"sgr0", "op"}) {
    if (const char* s = StringCapability(name)) bytes += WithoutPadding(s);
  }
  if (const char* cup = StringCapability("cup")) {
    if (const char* moved = tiparm(cup, LINES - 1, 0)) bytes += WithoutPadding(moved);
  }
  for (const char* name : {"cnorm", "rmcup"}) {
    if (const char* s = StringCapability(name)) bytes += WithoutPadding(s);
  }
  g_restore_length = std::min(bytes.size(), sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, bytes.data(), g_restore_length);
}

void TerminalConsole::Impl::PrepareColours() {
  colour_mode = ColourMode::kNone;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS > 16) {
      colour_mode = ColourMode::kSixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS > 8) {
      colour_mode = ColourMode::kEight;
    }
  }
  // Blank cells outside the model, and erased ones, in normal video: never
  // in the terminal's own default colours.
  const Look normal = LookOf(kNormalVideo);
  cchar_t blank;
  const wchar_t space[2] = {L' ', L'\0'};
  setcchar(&blank, space, normal.attributes, normal.pair, nullptr);
  wbkgrndset(stdscr, &blank);
}

void TerminalConsole::Impl::PrepareGlyphs() {
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;

  // Line-drawing stand-ins for a terminal that cannot show Unicode.
  struct Drawing {
    char32_t from;
    const cchar_t* to;
  };
  const Drawing drawings[] = {
      {0x2500, WACS_HLINE},    {0x2550, WACS_HLINE},    {0x2502, WACS_VLINE},
      {0x2551, WACS_VLINE},    {0x250C, WACS_ULCORNER}, {0x2554, WACS_ULCORNER},
      {0x2553, WACS_ULCORNER}, {0x2552, WACS_ULCORNER}, {0x2510, WACS_URCORNER},
      {0x2557, WACS_URCORNER}, {0x2556, WACS_URCORNER}, {0x2555, WACS_URCORNER},
      {0x2514, WACS_LLCORNER}, {0x255A, WACS_LLCORNER}, {0x2559, WACS_LLCORNER},
      {0x2558, WACS_LLCORNER}, {0x2518, WACS_LRCORNER}, {0x255D, WACS_LRCORNER},
      {0x255C, WACS_LRCORNER}, {0x255B, WACS_LRCORNER}, {0x251C, WACS_LTEE},
      {0x2560, WACS_LTEE},     {0x255F, WACS_LTEE},     {0x255E, WACS_LTEE},
      {0x2524, WACS_RTEE},     {0x2563, WACS_RTEE},     {0x2562, WACS_RTEE},
      {0x2561, WACS_RTEE},     {0x252C, WACS_TTEE},     {0x2566, WACS_TTEE},
      {0x2565, WACS_TTEE},     {0x2564, WACS_TTEE},     {0x2534, WACS_BTEE},
      {0x2569, WACS_BTEE},     {0x2568, WACS_BTEE},     {0x2567, WACS_BTEE},
      {0x253C, WACS_PLUS},     {0x256C, WACS_PLUS},     {0x256B, WACS_PLUS},
      {0x256A, WACS_PLUS},     {0x2588, WACS_BLOCK},    {0x2584, WACS_BLOCK},
      {0x2580, WACS_BLOCK},    {0x258C, WACS_BLOCK},    {0x2590, WACS_BLOCK},
      {0x2591, WACS_BOARD},    {0x2592, WACS_CKBOARD},  {0x2593, WACS_CKBOARD},
      {0x00B0, WACS_DEGREE},   {0x00B1, WACS_PLMINUS},  {0x00B7, WACS_BULLET},
      {0x2219, WACS_BULLET},   {0x2264, WACS_LEQUAL},   {0x2265, WACS_GEQUAL},
      {0x03C0, WACS_PI},       {0x00A3, WACS_STERLING}, {0x2191, WACS_UARROW},
      {0x2193, WACS_DARROW},   {0x2190, WACS_LARROW},   {0x2192, WACS_RARROW},
      {0x2666, WACS_DIAMOND},
  };

  for (int b = 0; b < 256; ++b) {
    const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(b));
    const auto i = static_cast<std::size_t>(b);
    glyph_attributes[i] = A_NORMAL;
    glyph_char[i] = L'?';
    if (u < 0x20 || u == 0x7F) continue;  // never a control byte on the wire
    if (u < 0x7F) {
      glyph_char[i] = static_cast<wchar_t>(u);
      continue;
    }
    const auto wide = static_cast<wchar_t>(u);
    if (utf8) {
      if (::wcwidth(wide) == 1) glyph_char[i] = wide;
      continue;
    }
    bool drawn = false;
    for (const Drawing& d : drawings) {
      if (d.from != u) continue;
      wchar_t chars[CCHARW_MAX + 1] = {};
      attr_t attributes = A_NORMAL;
      short pair = 0;
      if (getcchar(d.to, chars, &attributes, &pair, nullptr) != ERR && chars[0] != L'\0') {
        glyph_char[i] = chars[0];
        glyph_attributes[i] = attributes & A_ALTCHARSET;
        drawn = true;
      }
      break;
    }
    if (drawn) continue;
    // A legacy character set may still have the character itself.
    char encoded[MB_LEN_MAX];
    std::mbstate_t state{};
    if (std::wcrtomb(encoded, wide, &state) != static_cast<std::size_t>(-1) &&
        ::wcwidth(wide) == 1) {
      glyph_char[i] = wide;
    }
  }
}

void TerminalConsole::Impl::PrepareDecoder() {
  const char* codeset = nl_langinfo(CODESET);
  const bool latin1 = codeset != nullptr && (std::strcmp(codeset, "ISO-8859-1") == 0 ||
                                             std::strcmp(codeset, "ISO8859-1") == 0);
  decoder = KeyDecoder(latin1 ? KeyDecoder::Charset::kLatin1 : KeyDecoder::Charset::kUtf8);
  for (std::string_view name : KeyDecoder::CapabilityNames()) {
    if (const char* sequence = StringCapability(name)) decoder.DefineCapability(name, sequence);
  }
}

void TerminalConsole::Impl::Restore() noexcept {
  if (!active) return;
  active = false;
  g_terminal_taken = 0;
  // endwin sends the normal screen, visible cursor and default colours, and
  // puts back the modes curses saw at start-up.
  curs_set(1);
  endwin();
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_shell_modes);
  delscreen(terminal);
  terminal = nullptr;
  std::fflush(stdout);
  RestoreSignalHandlers();
  std::set_terminate(g_previous_terminate);
  ::close(g_wake_read);
  ::close(g_wake_write);
  g_wake_read = g_wake_write = -1;
  g_console = nullptr;
}

Key TerminalConsole::Impl::ReadKey() {
  if (!active) throw std::logic_error("the terminal console has already been given back");
  for (;;) {
    Refresh();  // also acts on signals and resizing
    if (TooSmall()) {
      while (decoder.Next()) {
      }  // typed while the notice was up: nothing may happen unseen
    } else if (auto key = decoder.Next()) {
      return *key;
    }
    WaitForInput();
  }
}

void TerminalConsole::Impl::WaitForInput() {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_read, POLLIN, 0}};
  const int ready = ::poll(fds, 2, decoder.Waiting() ? kEscapeDelayMs : -1);
  if (ready < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    throw std::runtime_error(std::string("cannot wait for keys: ") + std::strerror(errno));
  }
  if (ready == 0) {
    decoder.Expire();
    return;
  }
  if ((fds[1].revents & POLLIN) != 0) {
    char drain[64];
    while (::read(g_wake_read, drain, sizeof drain) > 0) {
    }
  }
  if (fds[0].revents != 0) {
    char bytes[256];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      decoder.Feed(std::string_view(bytes, static_cast<std::size_t>(n)));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal has gone away: treat it as a hang-up.
      if (g_pending_signal == 0) g_pending_signal = SIGHUP;
    }
  }
}

void TerminalConsole::Impl::Refresh() {
  if (!active) return;
  ThrowIfInterrupted();
  ApplyResize();
  Draw();
  last_refresh = Clock::now();
  soon_calls = 0;
}

void TerminalConsole::Impl::RefreshSoon() {
  if (!active) return;
  ThrowIfInterrupted();
  if (g_resized == 0 && ++soon_calls < kCallsPerClockRead) return;
  soon_calls = 0;
  if (g_resized != 0 || Clock::now() - last_refresh >= kRefreshInterval) Refresh();
}

void TerminalConsole::Impl::ApplyResize() {
  if (g_resized == 0) return;
  g_resized = 0;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  // What the terminal shows after a resize is anybody's guess: redraw all.
  shadow_valid = false;
  notice_shown = false;
  clearok(curscr, TRUE);
}

void TerminalConsole::Impl::Draw() {
  if (TooSmall()) {
    if (!notice_shown || notice_rows != LINES || notice_columns != COLS) DrawNotice();
    ShowCursor(false);
  } else {
    DrawModel();
  }
  wnoutrefresh(stdscr);
  doupdate();

  const unsigned beeps = screen.BeepCount() - beeps_seen;
  beeps_seen = screen.BeepCount();
  for (unsigned i = 0; i < beeps && i < kMostBeepsPerRefresh; ++i) beep();
}

void TerminalConsole::Impl::DrawModel() {
  if (notice_shown || !shadow_valid) {
    werase(stdscr);
    notice_shown = false;
    shadow_valid = false;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      Cell& drawn = shadow[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)];
      if (shadow_valid && cell == drawn) continue;
      drawn = cell;
      const Look look = LookOf(cell.colour);
      const wchar_t text[2] = {glyph_char[cell.glyph], L'\0'};
      cchar_t c;
      setcchar(&c, text, glyph_attributes[cell.glyph] | look.attributes, look.pair, nullptr);
      // Adding a character in the very last cell would scroll or fail;
      // inserting it there does not move the cursor.
      if (row == LINES && column == COLS) {
        mvwins_wch(stdscr, row - 1, column - 1, &c);
      } else {
        mvwadd_wch(stdscr, row - 1, column - 1, &c);
      }
    }
  }
  shadow_valid = true;

  const bool visible = screen.CursorVisible();
  if (visible) {
    const int row = std::clamp(screen.CursorRow(), 1, kScreenRows);
    const int column = std::clamp(screen.CursorColumn(), 1, kScreenColumns);
    wmove(stdscr, row - 1, column - 1);
  }
  leaveok(stdscr, visible ? FALSE : TRUE);
  ShowCursor(visible);
}

void TerminalConsole::Impl::DrawNotice() {
  const Look normal = LookOf(kNormalVideo);
  werase(stdscr);
  wattr_set(stdscr, normal.attributes, normal.pair, nullptr);
  const std::string text = "CITEWELD needs a terminal of at least " + std::to_string(kScreenColumns) +
                           " x " + std::to_string(kScreenRows) + "; this one is " +
                           std::to_string(COLS) + " x " + std::to_string(LINES) +
                           ". Please enlarge it.";
  const std::vector<std::string> lines = WrapWords(text, COLS);
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < LINES; ++i) {
    mvwaddnstr(stdscr, static_cast<int>(i), 0, lines[i].c_str(), COLS);
  }
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  notice_shown = true;
  notice_rows = LINES;
  notice_columns = COLS;
  shadow_valid = false;
}

void TerminalConsole::Impl::ShowCursor(bool visible) {
  const int state = visible ? 1 : 0;
  if (state == cursor_state) return;
  curs_set(state);
  cursor_state = state;
}

TerminalConsole::Impl::Look TerminalConsole::Impl::LookOf(std::uint8_t colour) {
  const int foreground = colour & 15;
  const int background = colour >> 4;
  Look look;
  switch (colour_mode) {
    case ColourMode::kSixteen:
      look.pair = PairFor(foreground, background);
      break;
    case ColourMode::kEight:
      look.pair = PairFor(foreground & 7, background & 7);
      if (foreground >= 8) look.attributes |= A_BOLD;
      break;
    case ColourMode::kNone:
      // Light backgrounds become reverse video, bright foregrounds bold.
      if (background == 7 || background >= 9) look.attributes |= A_REVERSE;
      if (foreground >= 8) look.attributes |= A_BOLD;
      break;
  }
  return look;
}

short TerminalConsole::Impl::PairFor(int foreground, int background) {
  short& pair = pairs[static_cast<std::size_t>(background * 16 + foreground)];
  if (pair != 0) return pair;
  if (next_pair < COLOR_PAIRS && next_pair < 0x7FFF) {
    init_pair(next_pair, CursesColour(foreground), CursesColour(background));
    pair = next_pair++;
    return pair;
  }
  // Out of pairs (a terminal with very few): keep at least the background.
  for (int f = 0; f < 16; ++f) {
    const short other = pairs[static_cast<std::size_t>(background * 16 + f)];
    if (other != 0) return other;
  }
  return 1;
}

namespace {

void OnTerminate() {
  const std::terminate_handler previous = g_previous_terminate;
  if (g_console != nullptr) g_console->Restore();
  if (previous != nullptr) previous();
  std::abort();
}

void RestoreAtExit() {
  if (g_console != nullptr) g_console->Restore();
}

}  // namespace

TerminalConsole::TerminalConsole() : impl_(std::make_unique<Impl>(screen_)) {
  try {
    impl_->TakeTerminal();
    impl_->Refresh();
  } catch (...) {
    impl_->Restore();
    throw;
  }
}

TerminalConsole::~TerminalConsole() { impl_->Restore(); }

Key TerminalConsole::ReadKey() { return impl_->ReadKey(); }
void TerminalConsole::Refresh() { impl_->Refresh(); }
void TerminalConsole::RefreshSoon() { impl_->RefreshSoon(); }
void TerminalConsole::Restore() { impl_->Restore(); }

}  // namespace citeweld
