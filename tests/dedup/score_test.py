"""The matcher's table of the labelled set scored by score-duplicates
itself: no false merge, at least 312 of the 314 duplicates found, and the
same figures as the matcher's own test counts.

Environment (CTest sets it): CITEWELD_KEPT_IDS, the program that writes the
table of kept ids.
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data", "duplicates")


class ScoreTest(unittest.TestCase):
    def test_labelled_set(self):
        program = os.environ.get("CITEWELD_KEPT_IDS")
        if not program:
            raise unittest.SkipTest("CITEWELD_KEPT_IDS is not set")
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "kept.csv")
            own = subprocess.run([program, table], capture_output=True, text=True, check=True).stdout
            scored = subprocess.run(
                [sys.executable, os.path.join(DATA, "score-duplicates"), table,
                 os.path.join(DATA, "stroke-groups.csv"), os.path.join(DATA, "stroke-a.ris"),
                 os.path.join(DATA, "stroke-b.ris")],
                capture_output=True, text=True, check=True).stdout
        figures = dict(re.findall(r"(TP|FP|FN|TN) (\d+)", scored))
        self.assertEqual(figures["FP"], "0", scored)
        self.assertGreaterEqual(int(figures["TP"]), 312, scored)
        self.assertEqual(int(figures["TP"]) + int(figures["FN"]), 314, scored)
        self.assertEqual(own.split(), scored.split()[:8], "the test's own count agrees")


if __name__ == "__main__":
    unittest.main()
