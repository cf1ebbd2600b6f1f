"""Run a full-screen program in a private tmux server and look at its screen.

Every Terminal starts its own tmux server (its own socket in a private
temporary directory, a generated configuration, no user settings), so tests may run in parallel. The program
runs through a small shell wrapper that records its exit status, the terminal
modes before and after, and keeps the pane open afterwards so the restored
shell screen can still be inspected.

The program gets a terminfo entry compiled without ``bce`` (back colour
erase): tmux's capture-pane leaves out cells that a terminal cleared by
back-colour-erase, so with ``bce`` a reverse-video bar painted by clearing
would read back as plain blanks. Without it curses writes such blanks as
characters.

Typical use in a unittest.TestCase::

    t = Terminal([program_path()])          # 80 x 25, TERM=tmux-256color
    self.addCleanup(t.close)                # tears down even on failure
    t.wait_for_text("MAIN MENU")
    self.assertEqual(t.text_at(1, 8, 8), "CITEWELD")
    self.assertEqual(t.colour_at(25, 1), 0x70)   # black on light grey
    t.send_keys("Down", "Enter")
    t.send_text("4")
    self.assertEqual(t.wait_exit(), 0)
    t.assert_restored()

Rows and columns count from 1, as on the program's screen. Key names are
tmux's (``send-keys``): Up Down Left Right Home End PPage NPage IC DC F1..F12,
BSpace Enter Escape Tab, with prefixes S- (Shift), C- (Ctrl), M- (Alt), e.g.
"S-F2", "C-End", "M-x", "C-c".

Environment: CITEWELD_PROGRAM and CITEWELD_KEY_ECHO name the built programs
(CTest sets them); program_path() and key_echo_path() read them.
"""

import atexit
import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from dataclasses import dataclass

DEFAULT_TERM = "tmux-256color"
DEFAULT_LOCALE = "C.UTF-8"
# The program's escape delay is 25 ms; after an Escape key the harness waits
# longer than that so the next key is not read as Alt+key.
ESCAPE_PAUSE = 0.08
POLL_INTERVAL = 0.02
# The line the wrapper prints on the shell's screen before the program
# starts; seeing it again after the exit means the shell screen came back.
SHELL_MARK = "citeweld-harness: shell screen"

_terminfo_cache = {}
_terminfo_root = None


def program_path():
    """Path of the built citeweld program (from CITEWELD_PROGRAM)."""
    return _built("CITEWELD_PROGRAM")


def key_echo_path():
    """Path of the built key_echo test program (from CITEWELD_KEY_ECHO)."""
    return _built("CITEWELD_KEY_ECHO")


def _built(variable):
    path = os.environ.get(variable)
    if not path:
        raise unittest.SkipTest(f"{variable} is not set (run the tests through ctest)")
    if not os.access(path, os.X_OK):
        raise AssertionError(f"{variable}={path} is not an executable program")
    return path


def _tool_environment():
    env = dict(os.environ)
    for name in ("TMUX", "TMUX_PANE"):
        env.pop(name, None)
    return env


def compile_terminfo(term, keep_bce=False):
    """Directory to use as TERMINFO holding `term` compiled with -x and, unless
    keep_bce, without the bce capability; None when the system has no entry
    for `term` (the program then meets the unknown type). Cached for the
    whole test process."""
    global _terminfo_root
    key = (term, keep_bce)
    if key in _terminfo_cache:
        return _terminfo_cache[key]
    if _terminfo_root is None:
        _terminfo_root = tempfile.mkdtemp(prefix="citeweld-terminfo-")
        atexit.register(shutil.rmtree, _terminfo_root, True)
    source = subprocess.run(["infocmp", "-x", term], capture_output=True, text=True)
    if source.returncode != 0:
        _terminfo_cache[key] = None
        return None
    text = source.stdout if keep_bce else re.sub(r"(?<![\w-])bce,[ \t]*", "", source.stdout)
    directory = os.path.join(_terminfo_root, f"{term}-{'bce' if keep_bce else 'nobce'}")
    os.makedirs(directory, exist_ok=True)
    entry = os.path.join(directory, "entry.src")
    with open(entry, "w") as f:
        f.write(text)
    compiled = subprocess.run(["tic", "-x", "-o", directory, entry], capture_output=True, text=True)
    if compiled.returncode != 0:
        raise AssertionError(f"tic failed for {term!r}: {compiled.stderr.strip()}")
    _terminfo_cache[key] = directory
    return directory


@dataclass(frozen=True)
class Cell:
    """One cell of the captured screen. fg and bg are ANSI colour numbers
    (0-7 normal, 8-15 bright, up to 255) or None for the terminal's default."""

    char: str
    fg: object = None
    bg: object = None
    bold: bool = False
    reverse: bool = False

    def pc_colour(self):
        """The PC colour attribute (background * 16 + foreground, PC colour
        numbers) that this cell shows, or None when a colour is the
        terminal's default. Reverse video swaps the two; bold makes a dark
        foreground bright (how 8-colour terminals show colours 8-15)."""
        fg, bg = self.fg, self.bg
        if self.reverse:
            fg, bg = bg, fg
        if fg is None or bg is None or fg > 15 or bg > 15:
            return None
        fg_pc, bg_pc = _ANSI_TO_PC[fg], _ANSI_TO_PC[bg]
        if self.bold and fg_pc < 8:
            fg_pc += 8
        return bg_pc * 16 + fg_pc


# The line-drawing character set (selected by SO) as curses uses it.
_LINE_DRAWING = {
    "j": "┘", "k": "┐", "l": "┌", "m": "└", "n": "┼", "q": "─", "t": "├", "u": "┤",
    "v": "┴", "w": "┬", "x": "│", "`": "◆", "a": "▒", "h": "░", "0": "█", "f": "°",
    "g": "±", "~": "·", ",": "←", "+": "→", ".": "↓", "-": "↑", "y": "≤", "z": "≥",
    "{": "π", "}": "£", "|": "≠", "o": "⎺", "p": "⎻", "r": "⎼", "s": "⎽",
}

# ANSI colour order (red before blue) to PC order (blue before red).
_ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
_SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def parse_capture(text, width, height):
    """Cells of a `capture-pane -e -N` dump: height rows of width Cells.
    Attributes carry over from one line to the next, as tmux writes them;
    cells in the line-drawing set (between SO and SI) become the Unicode box
    characters they show."""
    state = dict(fg=None, bg=None, bold=False, reverse=False)
    line_drawing = False
    rows = []
    lines = text.split("\n")
    for line in lines[:height]:
        row = []
        position = 0
        while position < len(line):
            match = _SGR.match(line, position)
            if match:
                _apply_sgr(state, match.group(1))
                position = match.end()
                continue
            if line[position] == "\x1b":  # some other escape: skip it
                end = re.match(r"\x1b[^a-zA-Z]*[a-zA-Z]?", line[position:]).end()
                position += max(end, 1)
                continue
            char = line[position]
            position += 1
            if char in "\x0e\x0f":
                line_drawing = char == "\x0e"
                continue
            if line_drawing:
                char = _LINE_DRAWING.get(char, char)
            row.append(Cell(char, **state))
        row = row[:width]
        row += [Cell(" ", **state) for _ in range(width - len(row))]
        rows.append(row)
    while len(rows) < height:
        rows.append([Cell(" ") for _ in range(width)])
    return rows


def _apply_sgr(state, parameters):
    values = [int(v) if v.isdigit() else 0 for v in re.split("[;:]", parameters)] or [0]
    i = 0
    while i < len(values):
        v = values[i]
        if v == 0:
            state.update(fg=None, bg=None, bold=False, reverse=False)
        elif v == 1:
            state["bold"] = True
        elif v == 22:
            state["bold"] = False
        elif v == 7:
            state["reverse"] = True
        elif v == 27:
            state["reverse"] = False
        elif 30 <= v <= 37:
            state["fg"] = v - 30
        elif 90 <= v <= 97:
            state["fg"] = v - 90 + 8
        elif v == 39:
            state["fg"] = None
        elif 40 <= v <= 47:
            state["bg"] = v - 40
        elif 100 <= v <= 107:
            state["bg"] = v - 100 + 8
        elif v == 49:
            state["bg"] = None
        elif v in (38, 48) and i + 1 < len(values):
            target = "fg" if v == 38 else "bg"
            if values[i + 1] == 5 and i + 2 < len(values):
                state[target] = values[i + 2]
                i += 2
            elif values[i + 1] == 2 and i + 4 < len(values):
                state[target] = None  # direct colour: not a text-mode colour
                i += 4
        i += 1


class Terminal:
    """A program running in a private tmux pane of a given size.

    command: list of program path and arguments.
    width, height: the pane size (default 80 x 25).
    term: TERM for the program (default tmux-256color); its terminfo entry is
        compiled without bce unless keep_bce.
    locale: LC_ALL for the program (default C.UTF-8; None leaves it alone).
    env: extra environment variables for the program.
    cwd: working directory (default: a fresh empty temporary directory,
        available as .directory).
    stdin, stdout: file paths to redirect the program's standard input or
        output from/to instead of the terminal (e.g. "/dev/null"), to test
        what the program does without a terminal.
    The program's standard error always goes to a file: stderr_text().
    """

    def __init__(self, command, *, width=80, height=25, term=DEFAULT_TERM,
                 locale=DEFAULT_LOCALE, env=None, cwd=None, stdin=None, stdout=None,
                 keep_bce=False):
        self.width = width
        self.height = height
        self.term = term
        self._dir = tempfile.mkdtemp(prefix="citeweld-tmux-")
        self.directory = cwd or os.path.join(self._dir, "work")
        os.makedirs(self.directory, exist_ok=True)
        # The server's socket lives in the private directory, so it goes
        # with it (tmux leaves its socket behind when killed).
        self._socket = self._file("tmux.sock")
        if len(self._socket) > 100:  # too long for a Unix socket path
            self._socket = os.path.join(tempfile.mkdtemp(prefix="cw-", dir="/tmp"), "s")
        self._closed = False
        self._pid = None
        try:
            self._start(command, width, height, term, locale, env, stdin, stdout, keep_bce)
        except BaseException:
            self.close()
            raise

    def _start(self, command, width, height, term, locale, env, stdin, stdout, keep_bce):
        program_env = {"TERM": term}
        terminfo = compile_terminfo(term, keep_bce)
        if terminfo is not None:
            program_env["TERMINFO"] = terminfo
        if locale is not None:
            program_env["LC_ALL"] = locale
        program_env.update(env or {})
        self._write_wrapper(list(command), program_env, stdin, stdout)
        config = self._file("tmux.conf")
        with open(config, "w") as f:
            f.write("set -g status off\n"
                    "set -g remain-on-exit on\n"
                    "set -g history-limit 0\n"
                    "set -g escape-time 0\n")
        self._tmux_with_config(config, "new-session", "-d", "-s", "cw", "-x", str(width),
                               "-y", str(height), "-c", self.directory,
                               "sh " + shlex.quote(self._file("wrapper.sh")))

    # ---- set-up and tear-down ----

    def _file(self, name):
        return os.path.join(self._dir, name)

    def _write_wrapper(self, command, program_env, stdin, stdout):
        exports = "".join(f"export {k}={shlex.quote(v)}\n" for k, v in program_env.items())
        redirects = ""
        if stdin is not None:
            redirects += " <" + shlex.quote(stdin)
        if stdout is not None:
            redirects += " >" + shlex.quote(stdout)
        redirects += " 2>" + shlex.quote(self._file("stderr"))
        f = lambda name: shlex.quote(self._file(name))  # noqa: E731
        script = (
            "trap : INT QUIT\n"
            "ulimit -c 0\n"
            "unset LINES COLUMNS\n"
            f"printf '%s\\n' {shlex.quote(SHELL_MARK)}\n"
            f"stty -g </dev/tty >{f('stty-before')} 2>/dev/null\n"
            f"{exports}"
            "sh -c 'echo $$ >\"$0\"; exec \"$@\"' "
            f"{f('pid')} {' '.join(shlex.quote(c) for c in command)}{redirects}\n"
            "status=$?\n"
            f"stty -g </dev/tty >{f('stty-after')} 2>/dev/null\n"
            f"echo $status >{f('status.tmp')} && mv {f('status.tmp')} {f('status')}\n"
            "exec sleep 100000\n")
        with open(self._file("wrapper.sh"), "w") as out:
            out.write(script)

    def _tmux_with_config(self, config, *args):
        result = subprocess.run(["tmux", "-u", "-S", self._socket, "-f", config, *args],
                                capture_output=True, text=True, env=_tool_environment())
        if result.returncode != 0:
            raise AssertionError(f"tmux {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def tmux(self, *args):
        """Runs a tmux command on this terminal's server; returns its output."""
        return self._tmux_with_config(self._file("tmux.conf"), *args)

    def close(self):
        """Ends the program and the tmux server and removes the temporary
        files. Safe to call more than once."""
        if self._closed:
            return
        self._closed = True
        # Kill the pane's whole process group (wrapper, program, sleep) and
        # wait for the wrapper, the one process that creates files by name,
        # so that nothing writes into the directory while it is removed.
        leader = None
        try:
            leader = int(self.pane_flag("pane_pid"))
            os.killpg(leader, signal.SIGKILL)
        except (AssertionError, ValueError, ProcessLookupError, PermissionError):
            pass
        subprocess.run(["tmux", "-S", self._socket, "kill-server"], capture_output=True,
                       env=_tool_environment())
        deadline = time.monotonic() + 2.0
        while leader is not None and _alive(leader) and time.monotonic() < deadline:
            time.sleep(POLL_INTERVAL)
        shutil.rmtree(self._dir, ignore_errors=True)
        if not self._socket.startswith(self._dir):
            shutil.rmtree(os.path.dirname(self._socket), ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # ---- keys ----

    def send_keys(self, *keys):
        """Sends tmux key names, e.g. send_keys("Down", "Enter", "S-F2").
        After "Escape" it pauses longer than the escape delay so that the
        next key stays a key of its own."""
        batch = []
        for key in keys:
            batch.append(key)
            if key in ("Escape", "Esc", "C-["):
                self.tmux("send-keys", "-t", "cw", *batch)
                batch = []
                time.sleep(ESCAPE_PAUSE)
        if batch:
            self.tmux("send-keys", "-t", "cw", *batch)

    def send_text(self, text):
        """Types text literally (each character one key)."""
        self.tmux("send-keys", "-t", "cw", "-l", text)

    # ---- the screen ----

    def lines(self):
        """The screen as `height` strings of `width` characters."""
        return ["".join(cell.char for cell in row) for row in self.cells()]

    def screen_text(self):
        """The screen as one string, rows separated by newlines."""
        return "\n".join(self.lines())

    def row_text(self, row):
        return self.lines()[row - 1]

    def text_at(self, row, column, length):
        """`length` characters from (row, column)."""
        return self.row_text(row)[column - 1 : column - 1 + length]

    def cells(self):
        """The screen as rows of Cells, with colours and attributes."""
        text = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "cw")
        return parse_capture(text, self.width, self.height)

    def cell(self, row, column):
        return self.cells()[row - 1][column - 1]

    def colour_at(self, row, column):
        """PC colour attribute shown at (row, column), e.g. 0x07 normal video,
        0x70 reverse video; None when the terminal's default colours show."""
        return self.cell(row, column).pc_colour()

    def dump(self):
        """The screen with row numbers, for failure messages."""
        return "\n".join(f"{i + 1:2}|{line}|" for i, line in enumerate(self.lines()))

    def find_text(self, text, row=None):
        """(row, column) of the first place `text` shows (only in `row` if
        given), or None."""
        lines = self.lines()
        rows = [row] if row is not None else range(1, len(lines) + 1)
        for r in rows:
            column = lines[r - 1].find(text)
            if column >= 0:
                return r, column + 1
        return None

    def wait_for_text(self, text, row=None, timeout=5.0):
        """Waits until `text` shows (in `row` if given); returns its (row,
        column). Raises AssertionError with the screen when it does not."""
        found = self.wait_for(lambda: self.find_text(text, row), timeout,
                              f"text {text!r}" + (f" in row {row}" if row else ""))
        return found

    def wait_for_gone(self, text, timeout=5.0):
        """Waits until `text` no longer shows anywhere."""
        self.wait_for(lambda: self.find_text(text) is None, timeout, f"{text!r} to go")

    def wait_for(self, condition, timeout=5.0, what="condition"):
        """Polls condition() until it returns something true; returns that.
        Raises AssertionError naming `what`, with the screen, on timeout."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out after {timeout} s waiting for {what}; "
                                     f"exit status {self.exit_status()}; stderr "
                                     f"{self.stderr_text()!r}; screen:\n{self.dump()}")
            time.sleep(POLL_INTERVAL)

    def resize(self, width, height):
        """Resizes the pane; the program gets SIGWINCH."""
        self.tmux("resize-window", "-t", "cw", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    # ---- the process ----

    def pid(self, wait=True, timeout=5.0):
        """Process id of the program (None if it never started and not wait)."""
        if self._pid is None:
            path = self._file("pid")
            read = lambda: _read(path)  # noqa: E731
            content = self.wait_for(read, timeout, "the program to start") if wait else read()
            if content:
                self._pid = int(content)
        return self._pid

    def signal(self, number):
        """Sends a signal (e.g. signal.SIGTERM) to the program alone."""
        os.kill(self.pid(), number)

    def exit_status(self):
        """The program's exit status (128 + n when killed by signal n), or
        None while it runs."""
        content = _read(self._file("status"))
        return int(content) if content else None

    def wait_exit(self, timeout=5.0):
        """Waits for the program to end; returns its exit status."""
        self.wait_for(lambda: self.exit_status() is not None, timeout, "the program to exit")
        return self.exit_status()

    def stderr_text(self):
        """What the program wrote on standard error so far."""
        return _read(self._file("stderr")) or ""

    # ---- the terminal's state ----

    def pane_flag(self, name):
        """A tmux pane format variable, e.g. "alternate_on", "cursor_flag"."""
        return self.tmux("display-message", "-p", "-t", "cw", "#{%s}" % name).strip()

    def alternate_screen(self):
        """True while the pane shows the alternate (full-screen) screen."""
        return self.pane_flag("alternate_on") == "1"

    def cursor_visible(self):
        return self.pane_flag("cursor_flag") == "1"

    def tty_modes_restored(self):
        """True when the terminal modes after the exit equal those before."""
        before, after = _read(self._file("stty-before")), _read(self._file("stty-after"))
        return before is not None and before == after

    def assert_restored(self):
        """Asserts that the program has ended and left the terminal as the
        shell had it: normal screen with the shell's text, cursor visible,
        same terminal modes. Call after wait_exit()."""
        problems = []
        if self.exit_status() is None:
            problems.append("the program is still running")
        if self.alternate_screen():
            problems.append("the alternate screen is still on")
        if not self.cursor_visible():
            problems.append("the cursor is hidden")
        if not self.tty_modes_restored():
            problems.append("the terminal modes differ from the shell's")
        if self.find_text(SHELL_MARK) is None:
            problems.append("the shell screen did not come back")
        if problems:
            raise AssertionError("terminal not restored: " + "; ".join(problems) +
                                 f"; screen:\n{self.dump()}")


def _alive(pid):
    """True while process `pid` runs (a zombie counts as gone)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, IndexError):
        return False


def _read(path):
    try:
        with open(path) as f:
            return f.read().strip() or None
    except FileNotFoundError:
        return None
