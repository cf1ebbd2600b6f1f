"""`citeweld survey --json` read by Python's json: on every sample, with its
keys checked against the file's own bytes and the kind of export its name
says; line ends of every kind; and a name that JSON must escape.

Environment (CTest sets it): CITEWELD_PROGRAM, the built program, and
CITEWELD_SAMPLES_DIR, the samples.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from citeweld_run import program  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.environ.get("CITEWELD_SAMPLES_DIR",
                         os.path.join(HERE, "..", "data", "samples"))

# By the kind of export the file name says: the tag that opens each record,
# and the tag that ends it (None: the records have none).
KINDS = {
    "medline": ("PMID", None),
    "ris": ("TY", "ER"),
    "wos": ("PT", "ER"),
}


def survey(path):
    """The survey's JSON of `path`, parsed."""
    done = subprocess.run([program(), "survey", "--json", path],
                          stdin=subprocess.DEVNULL, capture_output=True, check=False)
    if done.returncode != 0:
        raise AssertionError(f"survey of {path} exited with status {done.returncode}: "
                             f"{done.stderr.decode(errors='replace')}")
    return json.loads(done.stdout.decode("utf-8"))


def line_ends(data):
    """The line ends of `data` counted from its bytes, as the survey names them."""
    crlf = data.count(b"\r\n")
    return {"crlf": crlf, "lf": data.count(b"\n") - crlf, "cr": data.count(b"\r") - crlf,
            "none": 1 if data and data[-1:] not in (b"\n", b"\r") else 0}


class SurveyJsonTest(unittest.TestCase):

    def test_every_sample(self):
        names = sorted(n for n in os.listdir(SAMPLES) if n != "README.md")
        self.assertGreaterEqual(len(names), 7)
        for name in names:
            with self.subTest(sample=name):
                path = os.path.join(SAMPLES, name)
                with open(path, "rb") as f:
                    data = f.read()
                found = survey(path)
                self.assertEqual(found["download"], path)
                self.assertEqual(found["size"], len(data))
                ends = line_ends(data)
                self.assertEqual(found["line_ends"], ends)
                self.assertEqual(found["lines"], sum(ends.values()))
                self.assertEqual(found["bom"], data.startswith(b"\xef\xbb\xbf"))
                self.assertTrue(found["utf8"])
                opening, end = KINDS[name.split("-")[0]]
                self.assertEqual(found["opening_tag"], opening)
                by_tag = found["suggested_by_tag"]
                self.assertEqual(by_tag["opening_tag"], opening)
                self.assertEqual(by_tag["end_tag"], end)
                openings = len(re.findall(rb"^(?:\xef\xbb\xbf)?" + opening.encode() + rb"[ -]",
                                          data, re.MULTILINE))
                self.assertEqual(found["citations"], openings)
                tags = {row["tag"] for row in found["tags"]}
                self.assertIn(opening, tags)
                self.assertLessEqual(set(by_tag["labels"]), tags)

    def test_line_ends_of_every_kind_and_lone_crs_apart(self):
        data = b"TY  - JOUR\r\nTI  - One\rAU  - A\nPY  - 2001\r\nER  - \n\rTY  - JOUR\r\nER  -"
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "ends.ris")
            with open(path, "wb") as f:
                f.write(data)
            found = survey(path)
        self.assertEqual(found["line_ends"], {"crlf": 3, "lf": 2, "cr": 2, "none": 1})
        self.assertEqual(found["lines"], 8)

    def test_a_name_with_a_backslash_and_a_quote_gives_valid_json(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'back\\slash "quoted".ris')
            with open(path, "wb") as f:
                f.write(b"TY  - JOUR\nTI  - A\nAU  - B\nPY  - 2001\nER  - \n")
            found = survey(path)
        self.assertEqual(found["download"], path)
        self.assertEqual(found["citations"], 1)


if __name__ == "__main__":
    unittest.main()
