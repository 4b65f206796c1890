#!/usr/bin/python3
"""Reads every PDF of a folder of real statements with `tallyvale-cli parse` and prints, per file,
whether it reconciles, how many rows it read and how, and, where an expected-output file sits
beside it (STEM.expected.csv, .json or .extract), how many of the expected transactions were read
(same date and amount, sign aside: projects differ on the sign of card charges). Then a total.

Usage: corpus.py CLI DIR
"""
import csv
import json
import re
import subprocess
import sys
from collections import Counter
from pathlib import Path


def cents(text):
    return round(abs(float(str(text).replace(",", ""))) * 100)


def iso_date(text):
    day_first = re.fullmatch(r"(\d{2})/(\d{2})/(\d{4})", text)
    if day_first:
        return f"{day_first[3]}-{day_first[2]}-{day_first[1]}"
    return text


def expected_rows(pdf):
    """(date, cents) of the transactions another project read from this file, or None."""
    stem = pdf.with_suffix("")
    csv_file = Path(f"{stem}.expected.csv")
    json_file = Path(f"{stem}.expected.json")
    beancount = Path(f"{stem}.expected.extract")
    if csv_file.exists():
        with csv_file.open(newline="") as f:
            return [(r["date"], cents(r["amount"])) for r in csv.DictReader(f)
                    if "balance" not in r.get("description", "").lower()]
    if json_file.exists():
        return [(iso_date(r["date"]), cents(r["value"])) for r in json.loads(json_file.read_text())]
    if beancount.exists():
        rows, date = [], None
        for line in beancount.read_text().splitlines():
            opened = re.match(r"(\d{4}-\d{2}-\d{2}) \*", line)
            if opened:
                date = opened[1]
                continue
            posting = re.match(r"\s+\S+\s+(-?[\d.,]+) [A-Z]+$", line)
            if posting and date:
                rows.append((date, cents(posting[1])))
                date = None
        return rows
    return None


def main():
    cli, folder = sys.argv[1], Path(sys.argv[2])
    pdfs = sorted(p for p in folder.iterdir() if p.suffix.lower() == ".pdf")
    if not pdfs:
        sys.exit(f"corpus: no PDF files in {folder}")
    reconciled = 0
    for pdf in pdfs:
        run = subprocess.run([cli, "parse", str(pdf)], capture_output=True, text=True,
                             timeout=600)
        summary = (run.stderr.strip().splitlines() or ["no summary"])[-1]
        if run.returncode not in (0, 3):
            print(f"{pdf.name}: error: {summary}")
            continue
        statement = json.loads(run.stdout)
        reconciled += run.returncode == 0
        line = summary
        # A file of several accounts: each is read by its number, and the rows compared are all
        # of theirs, as expected-output files list them.
        transactions = list(statement["transactions"])
        accounts = next((int(m[1]) for w in statement["warnings"]
                         if (m := re.match(r"This PDF holds (\d+) accounts", w))), 1)
        if accounts > 1:
            others = 0
            for number in range(2, accounts + 1):
                other = subprocess.run([cli, "parse", str(pdf), "--account", str(number)],
                                       capture_output=True, text=True, timeout=600)
                if other.returncode in (0, 3):
                    transactions += json.loads(other.stdout)["transactions"]
                    others += other.returncode == 0
            line += f"; {accounts} accounts, {others} of the other {accounts - 1} reconcile"
        expected = expected_rows(pdf)
        if expected is not None:
            read = Counter((t["date"], abs(t["amountCents"])) for t in transactions)
            wanted = Counter(expected)
            found = sum((read & wanted).values())
            verdict = "match" if read == wanted else "differ"
            line += f"; expected rows {found} of {len(expected)} read ({verdict})"
        print(line)
    print(f"total: {reconciled} of {len(pdfs)} statements reconcile")


if __name__ == "__main__":
    main()
