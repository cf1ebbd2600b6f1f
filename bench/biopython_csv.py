#!/usr/bin/env python3
"""A MEDLINE download read by Biopython's Bio.Medline and written as CSV:
the peer that scripts/bench-cli times the reading by tag against.

    bench/biopython_csv.py DOWNLOAD OUTPUT TAG,TAG,...

One row per record with the listed tags, every field quoted, CR LF rows,
the values of a repeated tag joined with "; " (Bio.Medline itself joins the
lines of a text tag such as TI or AB with a blank), as citeweld writes it.
Run it with Debian's python3, where Debian's Biopython is.
"""

import csv
import sys

from Bio import Medline


def main():
    if len(sys.argv) != 4:
        raise SystemExit("usage: biopython_csv.py DOWNLOAD OUTPUT TAG,TAG,...")
    download, output, tags = sys.argv[1], sys.argv[2], sys.argv[3].split(",")
    with open(download, encoding="utf-8", errors="replace") as f, \
            open(output, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out, quoting=csv.QUOTE_ALL, lineterminator="\r\n")
        writer.writerow(tags)
        for record in Medline.parse(f):
            row = []
            for tag in tags:
                value = record.get(tag, "")
                row.append("; ".join(value) if isinstance(value, list) else value)
            writer.writerow(row)


if __name__ == "__main__":
    main()
