"""JSON Lines of the reading by tag at the edges of its escapes, read back
by Python's json: a backslash or a quote at every place of a run of plain
ASCII, every control character, and values that end in a character of
several bytes. Every line of the output must parse, and give back the value.

Environment (CTest sets it): CITEWELD_PROGRAM, the built program.
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from citeweld_run import program  # noqa: E402

# RIS records: the values as the download holds them.
LAYOUT = ["-w", "4", "-c", "7", "--opener", "TY"]


def convert_titles(titles, *options):
    """Converts one RIS record per title (bytes) to JSON Lines; returns
    (output, stderr)."""
    download = b"".join(b"TY  - JOUR\nTI  - " + t + b"\nER  - \n\n" for t in titles)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "download.ris")
        with open(path, "wb") as f:
            f.write(download)
        done = subprocess.run([program(), "convert", "--format", "jsonl", "-l", "TI", *LAYOUT,
                               *options, path, "-"],
                              stdin=subprocess.DEVNULL, capture_output=True, check=False)
    if done.returncode != 0:
        raise AssertionError(f"convert exited with status {done.returncode}: "
                             f"{done.stderr.decode(errors='replace')}")
    return done.stdout, done.stderr.decode()


class JsonLinesTest(unittest.TestCase):

    def read_back(self, titles):
        """Every line parsed; each record's title compared with its value."""
        output, errors = convert_titles(titles)
        lines = output.split(b"\n")
        self.assertEqual(lines[-1], b"", "the last line ends with LF")
        self.assertEqual(len(lines) - 1, len(titles), "one line per record")
        for line, title in zip(lines, titles):
            with self.subTest(title=title):
                record = json.loads(line.decode("utf-8"))
                # TI does not repeat in RIS: a string.
                self.assertEqual(record, {"TI": title.decode("utf-8")})
        return output, errors

    def test_a_backslash_or_a_quote_anywhere_in_a_run_of_plain_ascii(self):
        plain = b"abcdefghijklmnopqrstuvwx"
        titles = []
        for mark in (b"\\", b'"', b"\\\\", b'\\"'):
            for at in range(1, len(plain)):
                titles.append(plain[:at] + mark + plain[at:])
        self.read_back(titles)

    def test_control_characters_come_out_escaped(self):
        # A title line's text is trimmed of blanks and tabs, so each control
        # stands between letters; CR and LF end lines, NUL is dropped and
        # Ctrl-Z ends the text.
        controls = [c for c in range(1, 0x20) if c not in (0x0A, 0x0D, 0x1A)]
        titles = [b"abcdefgh" + bytes([c]) + b"ijklmnop" for c in controls]
        titles.append(b"abcdefgh\x1f")
        titles.append(b"abcdefgh\x7f ~ ijklmnop")
        output, _ = self.read_back(titles)
        self.assertIn(b'"abcdefgh\\u001fijklmnop"', output)
        self.assertIn(b'"abcdefgh\\u0009ijklmnop"', output)
        self.assertFalse(any(b < 0x20 and b != 0x0A for b in output),
                         "no control character but the line ends")

    def test_a_value_that_ends_in_a_character_of_several_bytes_comes_out_whole(self):
        titles = ["Café".encode(), "abcdefghé".encode(), "Ωmega ∼ 😀".encode(),
                  "abcdefgh😀".encode(), "é".encode()]
        _, errors = self.read_back(titles)
        self.assertNotIn("UTF-8", errors, "no byte was replaced")

    def test_bytes_that_are_not_utf8_are_read_as_windows_1252(self):
        output, errors = convert_titles([b"Caf\xc3", b"abcdefgh\xff"])
        records = [json.loads(line) for line in output.decode("utf-8").splitlines()]
        self.assertEqual(records, [{"TI": "Caf\u00c3"}, {"TI": "abcdefgh\u00ff"}])
        self.assertIn("2 bytes are not UTF-8 and read as Windows-1252", errors)

    def test_read_as_utf8_they_become_the_replacement_character(self):
        output, errors = convert_titles([b"Caf\xc3", b"abcdefgh\xff"], "--encoding", "utf-8")
        records = [json.loads(line) for line in output.decode("utf-8").splitlines()]
        self.assertEqual(records, [{"TI": "Caf\ufffd"}, {"TI": "abcdefgh\ufffd"}])
        self.assertIn("warning: 2 bytes that are not UTF-8 became U+FFFD", errors)


if __name__ == "__main__":
    unittest.main()
