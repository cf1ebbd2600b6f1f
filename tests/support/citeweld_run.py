"""What the Python tests share: the built program, the samples, a run of
`citeweld convert`, JSON Lines read back, and Biopython's Bio.Medline.

Environment (CTest sets it): CITEWELD_PROGRAM, the built program, and
CITEWELD_SAMPLES_DIR, the samples.
"""

import json
import os
import subprocess
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.environ.get("CITEWELD_SAMPLES_DIR", os.path.join(HERE, "..", "data", "samples"))


def program():
    """The built program; the test is skipped without it."""
    path = os.environ.get("CITEWELD_PROGRAM")
    if not path:
        raise unittest.SkipTest("CITEWELD_PROGRAM is not set")
    return path


def samples():
    """The names of the real exports."""
    names = sorted(n for n in os.listdir(SAMPLES) if n != "README.md")
    assert names, f"no samples in {SAMPLES}"
    return names


def sample(name):
    return os.path.join(SAMPLES, name)


def convert(paths, *options):
    """Converts the downloads to standard output; returns (output, stderr)."""
    done = subprocess.run([program(), "convert", *options, *paths, "-"],
                          stdin=subprocess.DEVNULL, capture_output=True, check=False)
    if done.returncode != 0:
        raise AssertionError(f"convert {' '.join(options)} {' '.join(paths)} exited with status "
                             f"{done.returncode}: {done.stderr.decode(errors='replace')}")
    return done.stdout, done.stderr.decode()


def json_lines(output):
    return [json.loads(line) for line in output.decode("utf-8").splitlines()]


def medline():
    """Biopython's Bio.Medline, which the MEDLINE samples are checked against."""
    try:
        from Bio import Medline
    except ImportError as missing:
        raise AssertionError("Biopython is missing (Debian package python3-biopython; "
                             "scripts/install-deps installs it)") from missing
    return Medline
