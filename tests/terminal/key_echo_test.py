"""The terminal console in a real terminal (tmux), through key_echo: what it
draws, which keys it reads, how it copes with the terminal's size and how it
gives the terminal back on every way out."""

import signal
import unittest

from harness import Terminal, key_echo_path

# The symbols of code page 437 bytes 0x01-0x1F and 0x7F; the rest is ASCII
# or Python's cp437 codec.
CONTROL_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def glyph(byte):
    if byte == 0:
        return " "
    if byte < 0x20:
        return CONTROL_GLYPHS[byte - 1]
    if byte == 0x7F:
        return "⌂"
    return bytes([byte]).decode("cp437")


def glyph_row(row):
    """Expected text of key_echo's glyph rows 2-9."""
    first = 32 * (row - 2)
    return "".join(glyph(b) for b in range(first, first + 32))


class KeyEcho(Terminal):
    """key_echo in a terminal, with helpers to read its key log."""

    def __init__(self, **options):
        super().__init__([key_echo_path()], **options)
        self.keys_read = 0

    def wait_ready(self):
        self.wait_for_text("KEY ECHO", row=1)
        self.wait_for_text("LAST", row=25)

    def expect_key(self, text, what):
        """Waits for the next logged key to be `text` ("KEY 0 82")."""
        self.keys_read += 1
        self.wait_for_text(f"LAST #{self.keys_read} {text} ", row=15, timeout=3.0)
        found = self.find_text(f"LAST #{self.keys_read + 1} ", row=15)
        if found:
            raise AssertionError(f"{what}: a stray key followed:\n{self.dump()}")

    def quit(self):
        self.send_text("qq")
        return self.wait_exit()


def start(test, **options):
    t = KeyEcho(**options)
    test.addCleanup(t.close)
    t.wait_ready()
    return t


class DisplayTest(unittest.TestCase):
    def test_all_glyphs_and_box_characters_appear(self):
        t = start(self)
        lines = t.lines()
        for row in range(2, 10):
            self.assertEqual(lines[row - 1][:32], glyph_row(row), f"glyph row {row}")
        self.assertEqual(lines[10][:10], "┌────────┐")
        self.assertEqual(lines[11][:10], "│ BOX    │")
        self.assertEqual(lines[12][:10], "└────────┘")
        self.assertEqual(lines[10][19:29], "╔════════╗")
        self.assertEqual(lines[12][19:29], "╚════════╝")

    def test_bottom_right_cell_is_drawn_in_reverse_video(self):
        t = start(self)
        self.assertEqual(t.text_at(25, 1, 10), "STATUS BAR")
        self.assertEqual(t.text_at(25, 77, 4), "LAST")
        for column in (1, 40, 79, 80):
            self.assertEqual(t.colour_at(25, column), 0x70, f"row 25 column {column}")
        self.assertEqual(t.colour_at(1, 1), 0x07, "normal video is light grey on black")

    def test_sixteen_colours_with_a_256_colour_terminal(self):
        t = start(self, term="tmux-256color")
        self.check_colour_row(t, bright=True)

    def test_bright_colours_are_bold_on_an_eight_colour_terminal(self):
        t = start(self, term="screen")
        self.check_colour_row(t, bright=False)

    def check_colour_row(self, t, bright):
        cells = t.cells()[13]
        for n in range(16):
            self.assertEqual(cells[n].pc_colour(), n, f"foreground {n} on black")
            background = n if bright else n & 7
            foreground = 0 if n == 15 else 15
            self.assertEqual(cells[16 + n].pc_colour(), background * 16 + foreground,
                             f"background {n}")

    def test_a_larger_terminal_shows_the_model_top_left_on_black(self):
        t = start(self, width=100, height=30)
        self.assertEqual(t.text_at(25, 77, 4), "LAST")
        self.assertEqual(t.text_at(2, 1, 32), glyph_row(2))
        for row, column in ((5, 90), (28, 10), (30, 100)):
            self.assertEqual(t.text_at(row, column, 1), " ")
            self.assertEqual(t.colour_at(row, column), 0x07,
                             f"({row}, {column}) must be black, not the default colours")

    def test_without_colours_light_backgrounds_are_reverse_video(self):
        t = start(self, term="vt100")
        bar, corner, normal = t.cell(25, 1), t.cell(25, 80), t.cell(1, 1)
        self.assertTrue(bar.reverse and corner.reverse, "row 25 is reverse video")
        self.assertEqual(corner.char, "T", "the bottom-right cell without insert mode")
        self.assertFalse(normal.reverse)
        self.assertTrue(t.cell(14, 9).bold, "a bright foreground is bold")

    def test_a_beep_rings_the_terminal_bell(self):
        t = start(self)
        self.assertEqual(t.pane_flag("window_bell_flag"), "0")
        t.send_keys("C-y")
        t.wait_for(lambda: t.pane_flag("window_bell_flag") == "1", what="the bell")

    def test_a_legacy_locale_uses_line_drawing_and_stand_ins(self):
        t = start(self, locale="C")
        lines = t.lines()
        self.assertEqual(lines[10][:10], "┌────────┐", "single box from the line-drawing set")
        self.assertEqual(lines[10][19:29], "┌────────┐", "double box drawn single")
        self.assertEqual(lines[1][1:4], "???", "symbols the locale cannot show")
        self.assertEqual(lines[2][:32], glyph_row(3), "ASCII as it is")
        self.assertEqual(lines[5][0:3], "???", "accented letters")


# (tmux key, what key_echo logs) for every key the console must decode.
KEYS = [
    ("IC", "KEY 0 82"),
    ("DC", "KEY 0 83"),
    ("Home", "KEY 0 71"),
    ("End", "KEY 0 79"),
    ("PPage", "KEY 0 73"),
    ("NPage", "KEY 0 81"),
    ("Up", "KEY 0 72"),
    ("Down", "KEY 0 80"),
    ("Left", "KEY 0 75"),
    ("Right", "KEY 0 77"),
    ("F1", "KEY 0 59"),
    ("F10", "KEY 0 68"),
    ("S-F2", "KEY 0 85"),
    ("C-End", "KEY 0 117"),
    ("C-Left", "KEY 0 115"),
    ("Escape", "KEY 27"),
    ("BSpace", "KEY 8"),
    ("Enter", "KEY 13"),
    ("C-j", "KEY 10"),  # a byte of its own, not Enter
    ("Tab", "KEY 9"),
    ("M-x", "KEY 0 45"),
    ("C-Space", "KEY 0 3"),
    ("C-s", "KEY 19"),  # no flow control
    ("C-z", "KEY 26"),  # no suspend
    ("C-\\", "KEY 28"),  # no quit signal
    ("a", "KEY 97"),
]


class KeyTest(unittest.TestCase):
    def test_keys_arrive_as_pc_keys(self):
        for term in ("tmux-256color", "screen", "xterm-256color"):
            with self.subTest(term=term):
                t = start(self, term=term)
                for key, expected in KEYS:
                    t.send_keys(key)
                    t.expect_key(expected, f"{term}: {key}")
                self.assertEqual(t.quit(), 0)

    def test_alt_letters_and_utf8_characters_are_one_key_each(self):
        t = start(self)
        t.send_keys("M-a")
        t.expect_key("KEY 0 30", "Alt+A")
        t.send_keys("M-1")
        t.expect_key("KEY 0 120", "Alt+1")
        t.send_text("é")
        t.expect_key("KEY 130", "é is code page 437 byte 0x82")
        t.send_text("€z")  # no code page 437 byte: ignored
        t.expect_key("KEY 122", "the euro sign gives no key")

    def test_a_mouse_report_is_dropped_whole(self):
        # What a terminal left in X10 mouse mode sends for a click.
        t = start(self)
        t.send_text("\x1b[M !!z")
        t.expect_key("KEY 122", "the key after the report")
        self.assertIsNone(t.find_text("KEY 33"), "no byte of the report arrives as a key")

    def test_keys_typed_ahead_are_all_read_in_order(self):
        t = start(self)
        t.send_text("abcdefghij")
        t.send_keys("Up", "Down", "Enter")
        t.keys_read = 12
        t.expect_key("KEY 13", "the last of 13 keys")
        log = [line.strip() for line in t.lines()[15:23] if line.strip()]
        self.assertEqual(log[-4:], ["#10 KEY 106", "#11 KEY 0 72", "#12 KEY 0 80", "#13 KEY 13"])


class SizeTest(unittest.TestCase):
    NOTICE = "CITEWELD needs a terminal of at least 80 x 25; this one is {} x {}. Please enlarge it."

    def notice_shown(self, t, width, height):
        words = " ".join(t.screen_text().split())
        return self.NOTICE.format(width, height) in words

    def test_small_terminal_shows_the_notice_until_it_is_enlarged(self):
        t = Terminal([key_echo_path()], width=70, height=20)
        self.addCleanup(t.close)
        t.wait_for(lambda: self.notice_shown(t, 70, 20), what="the size notice")
        t.send_text("ab")  # typed while the notice shows: dropped
        t.resize(80, 25)
        t.wait_for_text("KEY ECHO", row=1)
        self.assertEqual(t.text_at(2, 1, 32), glyph_row(2))
        self.assertEqual(t.text_at(25, 77, 4), "LAST")
        self.assertIsNone(t.find_text("#1 "), "keys typed under the notice must be dropped")
        t.send_text("c")
        t.wait_for_text("LAST #1 KEY 99", row=15)

    def test_ctrl_c_still_ends_the_program_under_the_notice(self):
        t = Terminal([key_echo_path()], width=40, height=10)
        self.addCleanup(t.close)
        t.wait_for(lambda: self.notice_shown(t, 40, 10), what="the size notice")
        t.send_keys("C-c")
        self.assertEqual(t.wait_exit(), 130)
        t.assert_restored()

    def test_resizing_while_running_switches_between_notice_and_model(self):
        t = start(self)
        t.resize(60, 25)
        t.wait_for(lambda: self.notice_shown(t, 60, 25), what="the notice at 60 x 25")
        t.resize(6, 3)
        t.wait_for_text("needs")
        t.resize(100, 30)
        t.wait_for_text("KEY ECHO", row=1)
        self.assertEqual(t.text_at(25, 77, 4), "LAST")
        t.send_text("x")
        t.wait_for_text("LAST #1 KEY 120", row=15)
        self.assertEqual(t.quit(), 0)


class ExitTest(unittest.TestCase):
    def test_qq_exits_0_and_restores_the_terminal(self):
        t = start(self)
        self.assertTrue(t.alternate_screen())
        self.assertFalse(t.cursor_visible(), "key_echo hides the cursor")
        self.assertEqual(t.quit(), 0)
        t.assert_restored()

    def test_ctrl_c_exits_130_restored(self):
        t = start(self)
        t.send_keys("C-c")
        self.assertEqual(t.wait_exit(), 130)
        t.assert_restored()

    def test_ctrl_c_during_a_long_computation_exits_130_restored(self):
        t = start(self)
        t.send_keys("C-b")
        t.wait_for_text("BUSY", row=24)
        t.send_keys("C-c")
        self.assertEqual(t.wait_exit(), 130)
        t.assert_restored()

    def test_a_second_ctrl_c_ends_a_program_that_does_not_listen(self):
        t = start(self)
        t.send_keys("C-w")
        t.wait_for_text("DEAF", row=24)
        t.send_keys("C-c")
        t.send_keys("C-c")
        self.assertEqual(t.wait_exit(), 130)
        t.assert_restored()

    def test_end_signals_exit_with_128_plus_the_signal(self):
        for number, status in ((signal.SIGTERM, 143), (signal.SIGHUP, 129)):
            with self.subTest(signal=number):
                t = start(self)
                t.signal(number)
                self.assertEqual(t.wait_exit(), status)
                t.assert_restored()

    def test_a_crash_restores_the_terminal_before_dying(self):
        for key, status in (("C-k", 128 + signal.SIGSEGV), ("C-t", 128 + signal.SIGABRT)):
            with self.subTest(key=key):
                t = start(self)
                t.send_keys(key)
                self.assertEqual(t.wait_exit(), status)
                t.assert_restored()

    def test_an_unusable_terminal_type_is_a_clear_error(self):
        cases = [
            ("no-such-terminal-type", 'the terminal type "no-such-terminal-type" is not known'),
            ("dumb", 'the terminal type "dumb" cannot place the cursor'),
        ]
        for term, message in cases:
            with self.subTest(term=term):
                t = Terminal([key_echo_path()], term=term)
                self.addCleanup(t.close)
                self.assertEqual(t.wait_exit(), 1)
                self.assertIn(message, t.stderr_text())
                t.assert_restored()

    def test_standard_input_not_a_terminal_is_a_clear_error(self):
        t = Terminal([key_echo_path()], stdin="/dev/null")
        self.addCleanup(t.close)
        self.assertEqual(t.wait_exit(), 1)
        self.assertIn("must be a terminal", t.stderr_text())


if __name__ == "__main__":
    unittest.main()
