"""The reading by tag on the real exports of tests/data/samples, checked by
other programs: Python's csv and json read its output back, Biopython's
Bio.Medline reads the MEDLINE samples and bibutils' isi2xml the Web of
Science one, and both must find what we find.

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
import unittest
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from citeweld_run import SAMPLES, json_lines, medline, program, samples  # noqa: E402
import citeweld_run  # noqa: E402

# The line that opens each record, by the kind of export the file name says.
OPENING_LINES = {
    "medline": re.compile(r"PMID- "),
    "ris": re.compile(r"TY  - "),
    "wos": re.compile(r"(\ufeff)?PT "),
}


def convert(sample, *options):
    """Converts one sample to standard output; returns (output, stderr)."""
    return citeweld_run.convert([os.path.join(SAMPLES, sample)], *options)


def opening_lines(sample):
    kind = sample.split("-")[0]
    if kind not in OPENING_LINES:
        raise AssertionError(f"{sample}: no opening line known for samples named {kind}-*")
    with open(os.path.join(SAMPLES, sample), encoding="utf-8", newline="") as f:
        return sum(1 for line in f if OPENING_LINES[kind].match(line))


def tags_of(sample):
    """The tags the file has: what begins its lines, before a dash or a blank."""
    with open(os.path.join(SAMPLES, sample), encoding="utf-8-sig") as f:
        return {m.group(1) for m in map(re.compile(r"([A-Z][A-Z0-9]{1,3})[ -]").match, f) if m}


def survey_tags(sample):
    """The tags the survey suggests reading by tag."""
    done = subprocess.run([program(), "survey", "--json", os.path.join(SAMPLES, sample)],
                          stdin=subprocess.DEVNULL, capture_output=True, check=True)
    return json.loads(done.stdout)["suggested_by_tag"]["labels"]


class ReadBackTest(unittest.TestCase):
    """Every sample read by the tags its survey suggests, as CSV and as JSON
    Lines, read back."""

    def test_csv_reads_back_with_a_row_per_record_and_the_tags_as_header(self):
        for sample in samples():
            with self.subTest(sample=sample):
                tags = survey_tags(sample)
                output, _ = convert(sample, "-l", ",".join(tags))
                self.assertTrue(output.endswith(b"\r\n"), "rows end with CR LF")
                rows = list(csv.reader(io.StringIO(output.decode("utf-8"), newline=""),
                                       strict=True))
                self.assertEqual(rows[0], tags, "the header is the tags used")
                self.assertEqual(len(set(tags)), len(tags), "no tag twice")
                self.assertLessEqual(set(tags), tags_of(sample), "tags the file has")
                self.assertEqual(len(rows) - 1, opening_lines(sample), "one row per record")
                for number, row in enumerate(rows[1:], 1):
                    self.assertEqual(len(row), len(tags), f"fields in row {number}")

    def test_json_lines_read_back_with_an_object_per_record_and_steady_types(self):
        for sample in samples():
            with self.subTest(sample=sample):
                tags = survey_tags(sample)
                output, _ = convert(sample, "--format", "jsonl", "-l", ",".join(tags))
                self.assertTrue(output.endswith(b"\n"))
                objects = json_lines(output)
                self.assertEqual(len(objects), opening_lines(sample), "one object per record")
                types = {}
                for number, record in enumerate(objects, 1):
                    self.assertEqual(list(record), tags, f"keys of record {number}")
                    for tag, value in record.items():
                        kind = "list" if isinstance(value, list) else "string"
                        if kind == "list":
                            self.assertTrue(all(isinstance(v, str) for v in value),
                                            f"{tag} in record {number}: a list of strings")
                        else:
                            self.assertIsInstance(value, str, f"{tag} in record {number}")
                        self.assertEqual(types.setdefault(tag, kind), kind,
                                         f"{tag} in record {number}: a {kind}, before a "
                                         f"{types[tag]}")

    def test_a_tag_that_may_repeat_in_its_layout_is_always_a_list(self):
        # The first sample has one author, so AU never repeats in it.
        output, _ = convert("medline-biopython-1.txt", "--format", "jsonl", "-l", "PMID,AU,TI")
        record = json_lines(output)[0]
        self.assertEqual(record["AU"], ["Mangalam H"])
        self.assertEqual(record["PMID"], "12230038")


class BiopythonTest(unittest.TestCase):
    """Titles, abstracts and authors of the MEDLINE samples as Bio.Medline
    reads them.

    Bio.Medline strips each line's right end, takes a tag line's text from
    column 7 and a continuation line (six blanks) from column 7 too, and
    joins the lines of TI and AB with one blank; AU stays a list, one author
    per AU line. We trim both ends of every line and join with one blank,
    which is the same text when continuation lines are indented by six
    blanks, as in every sample: so the texts are compared exactly.
    """

    @classmethod
    def setUpClass(cls):
        cls.medline = medline()

    def test_titles_abstracts_and_authors_agree(self):
        medline_samples = [s for s in samples() if s.startswith("medline-")]
        self.assertGreaterEqual(len(medline_samples), 4)
        for sample in medline_samples:
            with self.subTest(sample=sample):
                output, _ = convert(sample, "--format", "jsonl", "-l", "PMID,TI,AB,AU")
                ours = json_lines(output)
                # Text mode: CR LF line ends (the Rayyan sample) read as LF.
                with open(os.path.join(SAMPLES, sample), encoding="utf-8") as f:
                    theirs = list(self.medline.parse(f))
                self.assertEqual(len(ours), len(theirs), "records")
                for record, peer in zip(ours, theirs):
                    pmid = peer.get("PMID")
                    self.assertEqual(record["PMID"], pmid)
                    for tag in ("TI", "AB"):
                        self.assertEqual(record[tag], peer.get(tag, ""), f"{tag} of {pmid}")
                    # AU may repeat in MEDLINE: a list in every record.
                    self.assertEqual(record["AU"], peer.get("AU", []), f"AU of {pmid}")


class BibutilsTest(unittest.TestCase):
    """Titles, abstracts and authors of the Web of Science sample as
    bibutils' isi2xml writes them in MODS XML.

    isi2xml takes the authors from AF where a record has it, else from AU,
    one per line, and splits each name into family and given parts: the
    family name is compared with our name before its comma. Titles are not
    split (-nt) and are compared, like abstracts, with runs of whitespace
    made one blank.
    """

    MODS = "{http://www.loc.gov/mods/v3}"
    SAMPLE = "wos-wosfile-50.txt"

    @classmethod
    def setUpClass(cls):
        cls.isi2xml = shutil.which("isi2xml")
        if not cls.isi2xml:
            raise AssertionError("isi2xml is missing (Debian package bibutils; "
                                 "scripts/install-deps installs it)")

    def test_titles_abstracts_and_authors_agree(self):
        mods = subprocess.run([self.isi2xml, "-nt", "-un", "-nl", "-i", "utf8",
                               os.path.join(SAMPLES, self.SAMPLE)],
                              stdin=subprocess.DEVNULL, capture_output=True, check=True).stdout
        theirs = ElementTree.fromstring(mods).findall(f"{self.MODS}mods")
        output, _ = convert(self.SAMPLE, "--format", "jsonl", "-l", "UT,TI,AB,AU,AF")
        ours = json_lines(output)
        self.assertEqual(len(ours), 50)
        self.assertEqual(len(ours), len(theirs), "records")

        def blanks(text):
            return " ".join(text.split())

        def names(record):
            names = record["AF"] or record["AU"]
            return [names] if isinstance(names, str) else names

        for record, peer in zip(ours, theirs):
            ut = record["UT"]
            title = peer.findtext(f"{self.MODS}titleInfo/{self.MODS}title", "")
            self.assertEqual(blanks(record["TI"]), blanks(title), f"TI of {ut}")
            abstract = peer.findtext(f"{self.MODS}abstract", "")
            self.assertEqual(blanks(record["AB"]), blanks(abstract), f"AB of {ut}")
            families = []
            for name in peer.findall(f"{self.MODS}name"):
                if name.findtext(f"{self.MODS}role/{self.MODS}roleTerm") != "author":
                    continue
                families.append(" ".join(part.text for part in name.findall(f"{self.MODS}namePart")
                                         if part.get("type") == "family"))
            self.assertEqual([blanks(n.split(",")[0]) for n in names(record)], families,
                             f"authors of {ut}")


if __name__ == "__main__":
    unittest.main()
