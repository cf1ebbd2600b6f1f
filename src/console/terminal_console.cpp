#include "console/terminal_console.h"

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
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "console/size_notice.h"
#include "console/terminal_colours.h"
#include "console/terminal_glyphs.h"
#include "console/terminal_signals.h"
#include "console/wide_curses.h"

namespace citeweld {
namespace {

using Clock = std::chrono::steady_clock;
namespace signals = terminal_signals;

// How long an ESC may wait for the rest of its sequence.
constexpr int kEscapeDelayMs = 25;
// RefreshSoon redraws when the last refresh is at least this old...
constexpr auto kRefreshInterval = std::chrono::milliseconds(50);
// ...and reads the clock only on every this many calls.
constexpr unsigned kCallsPerClockRead = 256;
// A larger jump of the beep counter is not worth that many bells.
constexpr unsigned kMostBeepsPerRefresh = 100;

// The terminal modes as the shell had them.
termios g_shell_modes{};

// The live console, for std::terminate and exit().
TerminalConsole::Impl* g_console = nullptr;
std::terminate_handler g_previous_terminate = nullptr;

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

// Why newterm found no terminal description for `term`: none exists, or
// the one there is could not be read. Curses does not say which, and its
// errno is that of the last place it looked; a descriptor that cannot be
// had now is the usual reason it could not open the description.
std::string TermFailure(const char* term, int err) {
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (probe >= 0) {
    ::close(probe);
  } else {
    err = errno;
  }
  if (err == EMFILE || err == ENFILE || err == ENOMEM) {
    return std::string("the terminal description for \"") + term +
           "\" could not be opened: " + std::strerror(err);
  }
  return std::string("the terminal type \"") + term +
         "\" is not known here (no terminfo entry); set TERM to the name of your terminal";
}

}  // namespace

struct TerminalConsole::Impl {
  explicit Impl(Screen& model) : screen(model) {}

  void TakeTerminal();
  void Restore() noexcept;
  void ThrowIfInterrupted() const {
    if (const int pending = signals::Pending(); pending != 0) throw Interrupted{128 + pending};
  }
  Key ReadKey();
  void Refresh();
  void RefreshSoon();
  void RefreshIfDue();

 private:
  void SetTerminalModes();
  void PrepareEmergencyRestore();
  void PrepareBackground();
  void PrepareDecoder();
  void WaitForInput();
  void ApplyResize();
  void Draw();
  void DrawModel();
  void DrawNotice();
  void ShowCursor(bool visible);
  bool TooSmall() const { return LINES < kScreenRows || COLS < kScreenColumns; }

  Screen& screen;
  SCREEN* terminal = nullptr;
  bool active = false;
  KeyDecoder decoder;
  TerminalColours colours;
  TerminalGlyphs glyphs;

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
  // Before newterm, so that curses leaves these signals to us.
  signals::Install();

  std::fflush(stdout);
  use_tioctl(TRUE);  // the size the kernel reports beats LINES/COLUMNS
  errno = 0;
  terminal = newterm(nullptr, stdout, stdin);
  const int newterm_errno = errno;
  std::string failure;
  if (terminal == nullptr) {
    failure = TermFailure(term, newterm_errno);
  } else if (StringCapability("cup") == nullptr) {
    failure = std::string("the terminal type \"") + term + "\" cannot place the cursor";
    endwin();
    delscreen(terminal);
    terminal = nullptr;
  }
  if (!failure.empty()) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_modes);
    signals::Uninstall();
    throw std::runtime_error(failure);
  }
  active = true;
  g_console = this;
  PrepareEmergencyRestore();
  SetTerminalModes();
  colours.Prepare();
  PrepareBackground();
  glyphs.Prepare();
  PrepareDecoder();
  g_previous_terminate = std::set_terminate(OnTerminate);
  static bool at_exit_registered = false;
  if (!at_exit_registered) at_exit_registered = std::atexit(RestoreAtExit) == 0;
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
  // Ctrl-O become plain keys. Without ICRNL, Enter arrives as the CR it
  // sends and Ctrl-J as an LF of its own.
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
  signals::ArmEmergencyRestore(bytes, g_shell_modes);
}

void TerminalConsole::Impl::PrepareBackground() {
  // Blank cells outside the model, and erased ones, in normal video: never
  // in the terminal's own default colours.
  const TerminalColours::Look normal = colours.LookOf(kNormalVideo);
  cchar_t blank;
  const wchar_t space[2] = {L' ', L'\0'};
  setcchar(&blank, space, normal.attributes, normal.pair, nullptr);
  wbkgrndset(stdscr, &blank);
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
  signals::DisarmEmergencyRestore();
  // endwin sends the normal screen, visible cursor and default colours, and
  // puts back the modes curses saw at start-up.
  curs_set(1);
  endwin();
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_shell_modes);
  delscreen(terminal);
  terminal = nullptr;
  std::fflush(stdout);
  signals::Uninstall();
  std::set_terminate(g_previous_terminate);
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
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals::WakeFd(), POLLIN, 0}};
  const int ready = ::poll(fds, 2, decoder.Waiting() ? kEscapeDelayMs : -1);
  if (ready < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    throw std::runtime_error(std::string("cannot wait for keys: ") + std::strerror(errno));
  }
  if (ready == 0) {
    decoder.Expire();
    return;
  }
  if ((fds[1].revents & POLLIN) != 0) signals::DrainWake();
  if (fds[0].revents != 0) {
    char bytes[256];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      decoder.Feed(std::string_view(bytes, static_cast<std::size_t>(n)));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal has gone away: treat it as a hang-up.
      signals::NotePending(SIGHUP);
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
  if (!signals::Resized() && ++soon_calls < kCallsPerClockRead) return;
  soon_calls = 0;
  if (signals::Resized() || Clock::now() - last_refresh >= kRefreshInterval) Refresh();
}

void TerminalConsole::Impl::RefreshIfDue() {
  if (!active) return;
  ThrowIfInterrupted();
  if (signals::Resized() || Clock::now() - last_refresh >= kRefreshInterval) Refresh();
}

void TerminalConsole::Impl::ApplyResize() {
  if (!signals::TakeResized()) return;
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
      const TerminalColours::Look look = colours.LookOf(cell.colour);
      const wchar_t text[2] = {glyphs.Char(cell.glyph), L'\0'};
      cchar_t c;
      setcchar(&c, text, glyphs.Attributes(cell.glyph) | look.attributes, look.pair, nullptr);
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
  const TerminalColours::Look normal = colours.LookOf(kNormalVideo);
  werase(stdscr);
  wattr_set(stdscr, normal.attributes, normal.pair, nullptr);
  const std::vector<std::string> lines = SizeNoticeLines(COLS, LINES);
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
void TerminalConsole::RefreshIfDue() { impl_->RefreshIfDue(); }
void TerminalConsole::Restore() { impl_->Restore(); }

}  // namespace citeweld
