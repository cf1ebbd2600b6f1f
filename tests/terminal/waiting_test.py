"""The program while a file keeps it waiting: a silent FIFO, a device that
sends only NUL bytes, an output FIFO without a reader. The screen of the step
shows, the counters keep up, and Ctrl-C and the end signals still act."""

import os
import signal
import unittest

from citeweld_test import ProgramTestCase

LABELS = ["PMID", "TI", "AU", "SO"]
FIRST_PASS = "FIRST PASS:  CLEANING UP FILE"


def label_lines(first, count):
    """`count` label lines of a download, numbered from `first`."""
    return "".join(f"PMID- {n}\r\n" for n in range(first, first + count)).encode()


class WaitingTestCase(ProgramTestCase):
    def start_processing(self, input_name, output_name="out.csv"):
        t = self.start_at_menu()
        self.enter_parameters(t, [input_name, output_name, "4", "4", "7"], LABELS)
        t.send_text("2")
        return t

    def silent_fifo(self, t, name):
        """A FIFO with a writer that sends nothing until told: the test holds
        both of its ends. Returns the descriptor to write to."""
        path = os.path.join(t.directory, name)
        os.mkfifo(path)
        fd = os.open(path, os.O_RDWR)
        self.addCleanup(os.close, fd)
        return fd

    def assert_ended(self, t, status, work_file):
        self.assertEqual(t.wait_exit(), status)
        t.assert_restored()
        self.assertFalse(os.path.exists(os.path.join(t.directory, work_file)),
                         "the work file goes with an interrupted run")


class SlowInputTest(WaitingTestCase):
    def test_counter_keeps_up_with_a_slow_fifo_and_sigterm_ends_the_wait(self):
        t = self.start_at_menu()
        fd = self.silent_fifo(t, "in.fifo")
        self.enter_parameters(t, ["in.fifo", "out.csv", "4", "4", "7"], LABELS)
        t.send_text("2")
        t.wait_for_text(FIRST_PASS, row=10)
        os.write(fd, label_lines(1, 100))
        t.wait_for_text("Processing Line Number:  100 ", row=12)
        for first in range(101, 20001, 100):
            os.write(fd, label_lines(first, 100))
        t.wait_for_text("Processing Line Number:  20000", row=12)
        t.signal(signal.SIGTERM)
        self.assert_ended(t, 143, "IN.TMP")

    def test_ctrl_c_ends_a_pass_over_nul_bytes_only(self):
        t = self.start_at_menu()
        os.symlink("/dev/zero", os.path.join(t.directory, "zero.txt"))
        self.enter_parameters(t, ["zero.txt", "out.csv", "4", "4", "7"], LABELS)
        t.send_text("2")
        t.wait_for_text(FIRST_PASS, row=10)
        t.send_keys("C-c")
        self.assert_ended(t, 130, "ZERO.TMP")

    def test_the_viewer_shows_its_status_line_while_a_fifo_is_silent(self):
        t = self.start_at_menu()
        self.silent_fifo(t, "in.fifo")
        t.send_text("3")
        t.wait_for_text("Name of file to view: ")
        t.send_text("in.fifo")
        t.send_keys("Enter")
        t.wait_for_text("VIEWING FILE: IN.FIFO", row=25)
        t.signal(signal.SIGHUP)
        self.assertEqual(t.wait_exit(), 129)
        t.assert_restored()


class OutputFifoTest(WaitingTestCase):
    def test_an_output_fifo_without_a_reader_is_reported_at_once(self):
        t = self.start_at_menu()
        with open(os.path.join(t.directory, "download.txt"), "wb") as f:
            f.write(label_lines(1, 10))
        os.mkfifo(os.path.join(t.directory, "out.fifo"))
        self.enter_parameters(t, ["download.txt", "out.fifo", "4", "4", "7"], LABELS)
        t.send_text("2")
        t.wait_for_text("Disk Drive Unavailable", row=25)
        t.send_text(" ")
        t.wait_for_text("MAIN MENU", row=4)
        self.assertEqual(t.text_at(25, 51, 30), " " * 30, "the output name is blanked")
        self.quit_cleanly(t)


if __name__ == "__main__":
    unittest.main()
