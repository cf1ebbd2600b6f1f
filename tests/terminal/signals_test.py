"""Signals and limits that used to end the program with the terminal left
raw: the file-size limit, a pipe whose reader quits, and every other end
signal."""

import os
import signal
import subprocess
import unittest

from citeweld_test import ProgramTestCase
from harness import program_path
from waiting_test import LABELS

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                       "medline-style", "download.txt")


def write_large_download(directory, name, size=3 << 20):
    """The worked example's download repeated to about `size` bytes."""
    with open(EXAMPLE, "rb") as f:
        example = f.read()
    with open(os.path.join(directory, name), "wb") as f:
        f.write(example * (size // len(example) + 1))


class LimitTest(ProgramTestCase):
    def test_the_file_size_limit_is_a_full_disk(self):
        # dash counts 512-byte blocks: a limit of 1 MiB for a 3 MiB download.
        t = self.start(command_prefix=["sh", "-c", 'ulimit -f 2048; exec "$0"'])
        t.wait_for_text("NO FILE PARAMETERS ENTERED", row=25)
        write_large_download(t.directory, "download.txt")
        self.enter_parameters(t, ["download.txt", "out.csv", "4", "4", "7"], LABELS)
        t.send_text("2")
        t.wait_for_text("Disk is full.  Delete files before using CITEWELD", row=25)
        t.send_text(" ")
        t.wait_for_text("MAIN MENU", row=4)
        self.quit_cleanly(t)

    def test_without_file_descriptors_the_terminal_description_cannot_be_opened(self):
        # Standard input, output and error and the wake-up pipe use all five.
        t = self.start(command_prefix=["sh", "-c", 'ulimit -n 5; exec "$0"'])
        self.assertEqual(t.wait_exit(), 1)
        self.assertIn('the terminal description for "tmux-256color" could not be opened: '
                      "Too many open files", t.stderr_text())
        t.assert_restored()

    def test_a_pipe_whose_reader_quits_is_an_unavailable_device(self):
        t = self.start_at_menu()
        write_large_download(t.directory, "download.txt")
        fifo = os.path.join(t.directory, "out.fifo")
        os.mkfifo(fifo)
        self.enter_parameters(t, ["download.txt", "out.fifo", "4", "4", "7"], LABELS)
        reader = subprocess.Popen(["head", "-c", "100", fifo], stdout=subprocess.DEVNULL)
        self.addCleanup(reader.kill)
        t.send_text("2")
        t.wait_for_text("Disk Drive Unavailable", row=25, timeout=10)
        self.assertEqual(reader.wait(timeout=5), 0)
        t.send_text(" ")
        t.wait_for_text("Name of output file: ", row=8)
        t.send_keys("Escape")
        t.wait_for_text("MAIN MENU", row=4)
        self.quit_cleanly(t)


class EndSignalTest(ProgramTestCase):
    def test_every_end_signal_restores_the_terminal(self):
        for number in (signal.SIGUSR1, signal.SIGALRM, signal.SIGPWR, signal.SIGVTALRM,
                       signal.SIGRTMIN + 3):
            with self.subTest(signal=number):
                t = self.start_at_menu()
                t.signal(number)
                self.assertEqual(t.wait_exit(), 128 + number)
                t.assert_restored()


if __name__ == "__main__":
    unittest.main()
