"""The real program in a real terminal (tmux): what a user sees and types."""

import os
import shutil
import signal
import subprocess
import unittest

from harness import Terminal, program_path

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.join(HERE, "..", "data", "samples")
TITLE = "CITEWELD - REFORMAT DATABASE CITATIONS INTO ASCII DELIMITED FORMAT"
NORMAL, REVERSE = 0x07, 0x70


class ProgramTestCase(unittest.TestCase):
    def start(self, command_prefix=(), **options):
        """The program in a terminal; command_prefix runs it through another
        command (e.g. a shell that sets a limit and execs "$0")."""
        t = Terminal([*command_prefix, program_path()], **options)
        self.addCleanup(t.close)
        return t

    def start_at_menu(self, **options):
        t = self.start(**options)
        t.wait_for_text("NO FILE PARAMETERS ENTERED", row=25)
        return t

    def copy_sample(self, t, sample, name):
        shutil.copy(os.path.join(SAMPLES, sample), os.path.join(t.directory, name))

    def fill_form(self, t, entries, labels=()):
        """Chooses the form and fills it (see fill_entries)."""
        t.send_text("1")
        t.wait_for_text("REFORMATTING PARAMETERS", row=1)
        self.fill_entries(t, entries, labels)

    def enter_parameters(self, t, entries, labels=()):
        """Fills the form and waits for the main screen to say it is ready."""
        self.fill_form(t, entries, labels)
        t.wait_for_text("READY TO BEGIN PROCESSING", row=4)

    def quit_cleanly(self, t):
        """Quit from the main menu: status 0 and the terminal as it was."""
        t.send_text("4")
        self.assertEqual(t.wait_exit(), 0)
        t.assert_restored()

    def fill_entries(self, t, entries, labels=()):
        """Types each entry followed by Enter, then the labels: one that fills
        its entry (as long as the label length, the fourth entry) moves on by
        itself, any other is confirmed with Enter."""
        for entry in entries:
            t.send_text(entry)
            t.send_keys("Enter")
        for label in labels:
            t.send_text(label)
            if len(label) < int(entries[3]):
                t.send_keys("Enter")


class MainScreenTest(ProgramTestCase):
    def test_main_screen_menu_and_quit(self):
        t = self.start_at_menu()
        self.assertEqual(t.text_at(1, 8, len(TITLE)), TITLE)
        self.assertEqual(t.text_at(5, 1, 28), "┌──┘        └──────────────┐")
        self.assertEqual(t.text_at(10, 1, 28), "└──────────────────────────┘")
        self.assertEqual(t.row_text(24), "─" * 80)
        self.assertEqual(t.colour_at(25, 80), REVERSE, "the bottom-right cell is drawn")
        self.assertEqual(t.colour_at(6, 5), REVERSE)
        t.send_keys("Down")
        t.wait_for(lambda: t.colour_at(7, 5) == REVERSE, what="highlight on item 2")
        self.assertEqual(t.colour_at(6, 5), NORMAL)
        t.send_keys("Up", "Up")
        t.wait_for(lambda: t.colour_at(9, 5) == REVERSE, what="highlight wrapped to Quit")
        self.quit_cleanly(t)

    def test_small_terminal_shows_the_size_notice_until_resized(self):
        t = self.start(width=70, height=20)
        t.wait_for_text("80")
        self.assertIsNone(t.find_text("MAIN MENU"))
        t.resize(80, 25)
        t.wait_for_text("MAIN MENU", row=4)
        self.assertEqual(t.text_at(1, 8, 8), "CITEWELD")

    def test_ctrl_c_ends_with_130_and_restores_the_terminal(self):
        t = self.start_at_menu()
        t.send_keys("C-c")
        self.assertEqual(t.wait_exit(), 130)
        t.assert_restored()

    def test_sigterm_and_sighup_restore_the_terminal(self):
        for number, status in ((signal.SIGTERM, 143), (signal.SIGHUP, 129)):
            with self.subTest(signal=number):
                t = self.start_at_menu()
                t.signal(number)
                self.assertEqual(t.wait_exit(), status)
                t.assert_restored()


class CommandLineTest(unittest.TestCase):
    def run_program(self, *args, stdin=subprocess.DEVNULL):
        return subprocess.run([program_path(), *args], stdin=stdin, capture_output=True,
                              text=True, timeout=10)

    def test_help_version_and_usage_without_a_terminal(self):
        for flag in ("--help", "--version"):
            result = self.run_program(flag)
            self.assertEqual(result.returncode, 0, flag)
            self.assertIn("citeweld", result.stdout)
        result = self.run_program("--frobnicate")
        self.assertEqual(result.returncode, 2)
        self.assertIn("usage: citeweld", result.stderr)

    def test_refuses_to_run_without_a_terminal(self):
        result = self.run_program()
        self.assertEqual(result.returncode, 1)
        self.assertIn("terminal", result.stderr)


class FieldEditorTest(ProgramTestCase):
    def test_lower_case_shows_capitals_and_editing_keys_arrive(self):
        t = self.start_at_menu()
        t.send_text("1")
        t.wait_for_text("Name of input file: ", row=6)
        t.send_text("abcd")
        t.wait_for_text("ABCD", row=6)
        t.send_keys("Home", "DC")          # Delete at the first cell
        t.wait_for(lambda: t.text_at(6, 25, 4) == "BCD ", what="Delete")
        t.send_keys("IC")                  # Insert
        t.wait_for_text("INS", row=24)
        t.send_text("x")
        t.wait_for(lambda: t.text_at(6, 25, 4) == "XBCD", what="insert")
        t.send_keys("End")
        t.send_text("z")
        t.wait_for(lambda: t.text_at(6, 25, 30).rstrip() == "XBCD" + " " * 25 + "Z",
                   what="End and typing on the last cell")
        t.send_keys("Escape")
        t.wait_for_text("MAIN MENU", row=4)
        self.assertIsNone(t.find_text("INS", row=24), "the indicator goes with the editor")


EXAMPLES = os.path.join(HERE, "..", "..", "examples")


class JourneyTest(ProgramTestCase):
    def typical_run(self, typed_input, typed_output):
        """Form, processing, the finished main screen, the viewer, Quit."""
        t = self.start_at_menu()
        example = os.path.join(EXAMPLES, "medline-style")
        shutil.copy(os.path.join(example, "download.txt"), os.path.join(t.directory, "download.txt"))
        self.enter_parameters(t, [typed_input, typed_output, "4", "4", "7"], ["PMID", "TI", "AU", "SO"])
        self.assertEqual(t.text_at(25, 1, 21), "FILE IN: DOWNLOAD.TXT")
        t.send_text("2")
        t.wait_for_text("Processing Complete", row=15)
        self.assertEqual(t.text_at(12, 26, 28), "Processing Record Number:  3")
        t.send_text(" ")
        t.wait_for_text("PROCESSING FINISHED", row=4)
        with open(os.path.join(t.directory, "RESULT.CSV"), "rb") as f:
            output = f.read()
        with open(os.path.join(example, "expected.csv"), "rb") as f:
            self.assertEqual(output, f.read())
        self.assertFalse(os.path.exists(os.path.join(t.directory, "DOWNLOAD.TMP")))
        t.send_text("3")
        t.wait_for_text("Name of file to view: ", row=6)
        t.send_text(typed_output)
        t.send_keys("Enter")
        t.wait_for_text("END OF FILE:  RESULT.CSV", row=25)
        self.assertEqual(t.text_at(3, 1, 11), '"10000001",')
        t.send_keys("Escape")
        t.wait_for_text("MAIN MENU", row=4)
        self.quit_cleanly(t)

    def test_typical_run_with_names_in_capitals(self):
        self.typical_run("DOWNLOAD.TXT", "RESULT.CSV")

    def test_typical_run_with_names_typed_in_lower_case(self):
        self.typical_run("download.txt", "result.csv")

    def test_missing_input_file_is_reported_and_asked_again(self):
        t = self.start_at_menu()
        self.copy_sample(t, "medline-biopython-2.txt", "pubmed.txt")
        t.send_text("1")
        t.wait_for_text("Name of input file: ")
        t.send_text("pubmd.txt")
        t.send_keys("Enter")
        t.wait_for_text("File Not Found", row=25)
        self.assertEqual(t.text_at(25, 55, 25), "Press Any Key To Continue")
        t.send_keys("Down")
        t.wait_for_gone("File Not Found")
        self.assertEqual(t.text_at(6, 25, 30), " " * 30)
        self.fill_entries(t, ["pubmed.txt", "pubmed.csv", "4", "4", "7"], ["PMID", "TI", "AU", "SO"])
        t.wait_for_text("READY TO BEGIN PROCESSING", row=4)
        t.send_text("2")
        t.wait_for_text("Processing Complete", row=15)
        self.assertEqual(t.text_at(12, 26, 28), "Processing Record Number:  4")

    def test_an_unhandled_error_ends_with_the_report_restored(self):
        # With no file descriptor left, opening the input file fails with "too
        # many files", which the error trap does not handle.
        t = self.start_at_menu()
        self.copy_sample(t, "medline-biopython-1.txt", "one.txt")
        open_files = len(os.listdir(f"/proc/{t.pid()}/fd"))
        subprocess.run(["prlimit", f"--pid={t.pid()}", f"--nofile={open_files}"], check=True)
        t.send_text("1")
        t.wait_for_text("Name of input file: ")
        t.send_text("one.txt")
        t.send_keys("Enter")
        self.assertEqual(t.wait_exit(), 1)
        t.assert_restored()
        self.assertIn("citeweld: unhandled error 67: Too many files", t.stderr_text())


class TerminalsTest(ProgramTestCase):
    def test_terminal_types_and_locales(self):
        for term, locale in (("xterm-256color", "C.UTF-8"), ("screen", "C.UTF-8"),
                             ("linux", "C.UTF-8"), ("tmux-256color", "C"),
                             ("xterm-256color", "POSIX")):
            with self.subTest(term=term, locale=locale):
                t = self.start_at_menu(term=term, locale=locale)
                self.assertEqual(t.text_at(1, 8, len(TITLE)), TITLE)
                self.assertEqual(t.text_at(5, 1, 4), "┌──┘")
                self.assertEqual(t.text_at(9, 28, 1), "│")
                # Both colours are always set: nothing shows in the
                # terminal's own default colours.
                self.assertEqual(t.colour_at(1, 1), NORMAL)
                self.assertEqual(t.colour_at(25, 1), REVERSE)
                self.assertEqual(t.colour_at(6, 5), REVERSE)
                t.send_text("4")
                self.assertEqual(t.wait_exit(), 0)
                if term == "linux":
                    # The console has no second screen to come back from.
                    self.assertTrue(t.cursor_visible())
                    self.assertTrue(t.tty_modes_restored())
                else:
                    t.assert_restored()


class ViewerTest(ProgramTestCase):
    def test_control_bytes_cannot_change_the_terminal(self):
        t = self.start_at_menu()
        with open(os.path.join(t.directory, "CONTROL.TXT"), "wb") as f:
            f.write(b"plain line\r\n\x1b[2J\x1b]0;evil title\x07\x1b[?1049l\x1b[31mred\x0e\r\n"
                    b"tab\there\r\n\x9b\xff\x00end\r\n")
        t.send_text("3")
        t.wait_for_text("Name of file to view: ")
        t.send_text("control.txt")
        t.send_keys("Enter")
        t.wait_for_text("END OF FILE:", row=25)
        self.assertEqual(t.text_at(3, 1, 10), "plain line")
        self.assertEqual(t.text_at(4, 1, 5), "←[2J←")
        self.assertEqual(t.text_at(5, 1, 12), "tab     here")
        self.assertTrue(t.alternate_screen(), "still on the program's screen")
        self.assertEqual(t.text_at(1, 30, 20), "FILE VIEWING UTILITY")
        t.send_keys("Escape")
        t.wait_for_text("MAIN MENU", row=4)
        self.quit_cleanly(t)


if __name__ == "__main__":
    unittest.main()
