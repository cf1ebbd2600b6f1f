"""convert --dedup on the labelled set of duplicates, as a user runs it:
the table scored by score-duplicates itself (no false merge, at least 312
of the 314 duplicates found), and the list of groups read by Python's csv.

Environment (CTest sets it): CITEWELD_PROGRAM, the built program.
"""

import csv
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from citeweld_run import program  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data", "duplicates")
DOWNLOADS = [os.path.join(DATA, "stroke-a.ris"), os.path.join(DATA, "stroke-b.ris")]


class LabelledSetTest(unittest.TestCase):
    def test_no_false_merge_and_the_duplicates_found(self):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "works.csv")
            groups = os.path.join(folder, "groups.csv")
            possible = os.path.join(folder, "possible.csv")
            done = subprocess.run([program(), "convert", "--dedup", "--duplicates", groups,
                                   "--possible", possible, *DOWNLOADS, table],
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            scored = subprocess.run(
                [sys.executable, os.path.join(DATA, "score-duplicates"), table,
                 os.path.join(DATA, "stroke-groups.csv"), *DOWNLOADS],
                capture_output=True, text=True, check=True).stdout
            figures = {k: int(v) for k, v in re.findall(r"(TP|FP|FN|TN) (\d+)", scored)}
            self.assertEqual(figures["FP"], 0, scored)
            self.assertGreaterEqual(figures["TP"], 312, scored)

            with open(table, encoding="utf-8", newline="") as f:
                rows = list(csv.DictReader(f))
            with open(groups, encoding="utf-8", newline="") as f:
                reader = csv.reader(f, strict=True)
                header = next(reader)
                listed = list(reader)
            self.assertEqual(header, ["group", "kept", "download", "record", "id", "title",
                                      "year", "doi", "rule"])
            kept = {r[4] for r in listed if r[1] == "yes"}
            removed = {r[4] for r in listed if r[1] == "no"}
            self.assertEqual(len(rows), 1292 - len(removed), "a row per work")
            self.assertLessEqual(kept, {r["id"] for r in rows}, "each group's kept row is written")
            self.assertFalse(removed & {r["id"] for r in rows}, "no removed record is written")
            numbers = [int(r[0]) for r in listed]
            self.assertEqual(numbers, sorted(numbers), "the rows of a group together, in order")
            self.assertEqual(sorted(set(numbers)), list(range(1, max(numbers) + 1)))
            for group in set(numbers):
                members = [r for r in listed if int(r[0]) == group]
                self.assertGreaterEqual(len(members), 2)
                self.assertEqual([r[1] for r in members][0], "yes", f"group {group}: first kept")
                self.assertTrue(all(r[8] for r in members), f"group {group}: every rule said")
            self.assertRegex(done.stderr, r"citeweld: 1292 records read, \d+ rows written")

            with open(possible, encoding="utf-8", newline="") as f:
                pairs = list(csv.DictReader(f))
            self.assertEqual(len(pairs) % 2, 0)
            self.assertTrue(all(p["kept"] == "" for p in pairs))


if __name__ == "__main__":
    unittest.main()
