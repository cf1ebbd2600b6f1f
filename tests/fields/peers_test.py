"""The named fields on the real exports of tests/data/samples, checked by
other programs: Python's csv and json read the common table back,
Biopython's Bio.Medline reads the MEDLINE samples and must find the same
title, authors, year, DOI and pages, and bibutils' ris2xml reads every
record of the RIS that convert writes.

Environment (CTest sets it): CITEWELD_PROGRAM, the built program, and
CITEWELD_SAMPLES_DIR, the samples.
"""

import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from citeweld_run import convert, medline, sample, samples  # noqa: E402

COMMON = ["id", "title", "authors", "year", "source", "volume", "issue", "pages", "doi",
          "abstract"]
LISTS = {"authors", "keywords", "cited", "address"}
# The lines that open each record, by the kind of export the file name says.
OPENING_LINES = {"medline": re.compile(r"PMID- "), "ris": re.compile(r"TY  - "),
                 "wos": re.compile(r"(\ufeff)?PT ")}


def records_in(name):
    kind = name.split("-")[0]
    with open(sample(name), encoding="utf-8", newline="") as f:
        return sum(1 for line in f if OPENING_LINES[kind].match(line))


class ReadBackTest(unittest.TestCase):
    """The common table of every sample, and of all of them in one run."""

    def test_every_sample_reads_back_with_a_row_per_record(self):
        for name in samples():
            with self.subTest(sample=name):
                output, _ = convert([sample(name)])
                rows = list(csv.DictReader(io.StringIO(output.decode("utf-8"), newline="")))
                self.assertEqual(len(rows), records_in(name))
                self.assertEqual(list(rows[0]), COMMON)
                for row in rows:
                    self.assertRegex(row["year"], r"^([12]\d{3})?$")
                    self.assertRegex(row["doi"], r"^(10\.\d{4,9}/\S+)?$")
                    self.assertTrue(row["title"], f"every sample record has a title: {row}")

    def test_all_samples_in_one_table_as_json_lines(self):
        names = samples()
        output, errors = convert([sample(n) for n in names], "--format", "jsonl", "--fields",
                                 ",".join(COMMON + ["keywords", "format", "download", "record"]))
        objects = [json.loads(line) for line in output.decode("utf-8").splitlines()]
        self.assertEqual(len(objects), sum(records_in(n) for n in names))
        for number, record in enumerate(objects, 1):
            for key, value in record.items():
                expected = list if key in LISTS else str
                self.assertIsInstance(value, expected, f"{key} in record {number}")
        formats = {o["download"]: o["format"] for o in objects}
        for name in names:
            self.assertEqual(formats[sample(name)], name.split("-")[0])
        self.assertIn("records per download:", errors)


def expanded_pages(text):
    """201-9 as 201-209, written apart from the program's own code."""
    m = re.fullmatch(r"(\d+)-(\d+)", text)
    if not m or len(m.group(2)) >= len(m.group(1)):
        return text
    start, end = m.groups()
    full = start[:len(start) - len(end)] + end
    return f"{start}-{full}" if int(full) >= int(start) else text


class BiopythonTest(unittest.TestCase):
    """Title, authors (FAU), year (from DP), DOI (from AID [doi], then LID)
    and pages of every record of the MEDLINE samples as Bio.Medline reads
    them."""

    @classmethod
    def setUpClass(cls):
        cls.medline = medline()

    def test_the_common_fields_agree(self):
        names = [n for n in samples() if n.startswith("medline-")]
        self.assertGreaterEqual(len(names), 4)
        for name in names:
            with self.subTest(sample=name):
                output, _ = convert([sample(name)], "--format", "jsonl")
                ours = [json.loads(line) for line in output.decode("utf-8").splitlines()]
                with open(sample(name), encoding="utf-8") as f:
                    theirs = list(self.medline.parse(f))
                self.assertEqual(len(ours), len(theirs), "records")
                for record, peer in zip(ours, theirs):
                    pmid = peer["PMID"]
                    self.assertEqual(record["id"], pmid)
                    self.assertEqual(record["title"], peer.get("TI", ""), f"title of {pmid}")
                    # Every author of the samples has a full name.
                    self.assertEqual(len(peer.get("FAU", [])), len(peer.get("AU", [])))
                    self.assertEqual(record["authors"], peer.get("FAU", []), f"authors of {pmid}")
                    year = re.search(r"(?<!\d)[12]\d{3}(?!\d)", peer.get("DP", ""))
                    self.assertEqual(record["year"], year.group(0) if year else "",
                                     f"year of {pmid}")
                    dois = [v[:-len(" [doi]")] for v in peer.get("AID", []) + [peer.get("LID", "")]
                            if v.endswith(" [doi]")]
                    self.assertEqual(record["doi"], dois[0] if dois else "", f"DOI of {pmid}")
                    self.assertEqual(record["pages"], expanded_pages(peer.get("PG", "")),
                                     f"pages of {pmid}")


class BibutilsTest(unittest.TestCase):
    """The RIS that convert writes, read by bibutils' ris2xml: every record,
    with its title and authors."""

    MODS = "{http://www.loc.gov/mods/v3}"

    @classmethod
    def setUpClass(cls):
        cls.ris2xml = shutil.which("ris2xml")
        if not cls.ris2xml:
            raise AssertionError("ris2xml is missing (Debian package bibutils; "
                                 "scripts/install-deps installs it)")

    def test_ris2xml_reads_every_record(self):
        for name in samples():
            with self.subTest(sample=name):
                ris, _ = convert([sample(name)], "--format", "ris")
                table, _ = convert([sample(name)], "--format", "jsonl")
                ours = [json.loads(line) for line in table.decode("utf-8").splitlines()]
                with tempfile.NamedTemporaryFile(suffix=".ris") as f:
                    f.write(ris)
                    f.flush()
                    mods = subprocess.run([self.ris2xml, "-nt", "-un", "-nl", "-i", "utf8",
                                           f.name], stdin=subprocess.DEVNULL,
                                          capture_output=True, check=True).stdout
                theirs = ElementTree.fromstring(mods).findall(f"{self.MODS}mods")
                self.assertEqual(len(theirs), len(ours), "records")
                for record, peer in zip(ours, theirs):
                    title = peer.findtext(f"{self.MODS}titleInfo/{self.MODS}title", "")
                    self.assertEqual(" ".join(title.split()), " ".join(record["title"].split()))
                    authors = [n for n in peer.findall(f"{self.MODS}name")
                               if n.findtext(f"{self.MODS}role/{self.MODS}roleTerm") == "author"]
                    self.assertEqual(len(authors), len(record["authors"]), record["title"])


if __name__ == "__main__":
    unittest.main()
