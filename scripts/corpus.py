#!/usr/bin/python3
"""Reads every PDF of a folder of real statements with `tallyvale-cli parse` and prints, per file,
whether it reconciles, how many rows it read and how, and, where an expected-output file sits
beside it (STEM.expected.csv, .json or .extract), how many of the expected transactions were read
(same date and amount, sign aside: projects differ on the sign of card charges). Then a total.

Two checks of trust follow each file: every row's recorded source must lie on its page and its
amount box must cover printed text (`tallyvale-cli spans`) holding the row's amount; and the
verdict must be the same on every path (parse, convert and a Watch Folder run over the folder).
A PASSWORDS.txt beside the statements (FILE<TAB>PASSWORD lines) opens protected files.

Usage: corpus.py CLI DIR
"""
import csv
import json
import re
import subprocess
import sys
import tempfile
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


def passwords(folder):
    listed = folder / "PASSWORDS.txt"
    if not listed.exists():
        return {}
    return dict(line.split("\t", 1) for line in listed.read_text().splitlines() if "\t" in line)


def page_sizes(pdf, password):
    """Each page's (width, height) in points, as pdfinfo reports them."""
    command = ["pdfinfo", "-f", "1", "-l", "100000"]
    if password:
        command += ["-upw", password]
    run = subprocess.run(command + [str(pdf)], capture_output=True, text=True)
    sizes = {}
    for m in re.finditer(r"Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts", run.stdout):
        sizes[int(m[1])] = (float(m[2]), float(m[3]))
    return sizes


def span_box(span, top_anchored):
    """The box a span's glyphs cover: text-layer spans stand on their baseline, OCR words hang
    from their top."""
    x, y, h = span["x"], span["y"], max(span["height"], 1.0)
    w = span["width"] if span["width"] >= 0 else 0.6 * h * len(span["text"])
    if top_anchored:
        return (x, y, x + w, y + h)
    return (x, y - 1.1 * h, x + w, y + 0.4 * h)


def meets(a, b, slack=1.0):
    return a[0] - slack <= b[2] and b[0] - slack <= a[2] and a[1] - slack <= b[3] and b[1] - slack <= a[3]


def amount_digits(cents_value):
    whole, rest = divmod(abs(cents_value), 100)
    forms = {f"{whole}{rest:02d}"}
    if whole == 0:
        forms.add(f"{rest:02d}")
    return forms


def unplaced_rows(statement, spans, sizes):
    """The rows whose source is off their page or whose amount box covers no printed text holding
    their amount; rows without a source count too."""
    top_anchored = spans.get("usedOcr", False)
    by_page = {}
    for span in spans["spans"]:
        by_page.setdefault(span["page"], []).append((span_box(span, top_anchored), span["text"]))
    bad = []
    for tx in statement["transactions"]:
        source = tx.get("source")
        if not source:
            bad.append(tx["id"])
            continue
        width, height = sizes.get(source["page"], (0, 0))
        side = max(width, height)
        box = source["amount"]
        on_page = (source["page"] in sizes and -1 <= box[0] <= box[2] <= side + 1
                   and -1 <= box[1] <= box[3] <= side + 1)
        covered = sorted((b, t) for b, t in by_page.get(source["page"], []) if meets(b, box))
        digits = re.sub(r"\D", "", "".join(t for _, t in covered))
        if not on_page or not any(form in digits for form in amount_digits(tx["amountCents"])):
            bad.append(tx["id"])
    return bad


def watch_verdicts(cli, folder):
    """Each file's status from one Watch Folder run over the folder, by file name."""
    with tempfile.TemporaryDirectory(prefix="tallyvale-corpus-") as out:
        subprocess.run([cli, "watch", "--inbox", str(folder), "--output", out, "--once"],
                       capture_output=True, text=True, timeout=3600)
        manifest = Path(out) / "reconciliation-manifest.json"
        if not manifest.exists():
            return {}
        return {e["fileName"]: e["status"] for e in json.loads(manifest.read_text())["entries"]}


def convert_verdict(cli, pdf, password):
    with tempfile.TemporaryDirectory(prefix="tallyvale-corpus-") as out:
        command = [cli, "convert", str(pdf), "-o", out]
        if password:
            command += ["--password", password]
        run = subprocess.run(command, capture_output=True, text=True, timeout=600)
        return {0: "reconciled", 3: "needs_review"}.get(run.returncode, "error")


def main():
    cli, folder = sys.argv[1], Path(sys.argv[2])
    pdfs = sorted(p for p in folder.iterdir() if p.suffix.lower() == ".pdf")
    if not pdfs:
        sys.exit(f"corpus: no PDF files in {folder}")
    reconciled = 0
    known = passwords(folder)
    watched = watch_verdicts(cli, folder)
    unplaced_total = 0
    split_verdicts = []
    for pdf in pdfs:
        password = known.get(pdf.name)
        opened = ["--password", password] if password else []
        run = subprocess.run([cli, "parse", str(pdf)] + opened, capture_output=True, text=True,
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
                other = subprocess.run([cli, "parse", str(pdf), "--account", str(number)] + opened,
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
        if run.returncode == 0:
            spans = json.loads(subprocess.run([cli, "spans", str(pdf)] + opened,
                                              capture_output=True, text=True, timeout=600).stdout)
            unplaced = unplaced_rows(statement, spans, page_sizes(pdf, password))
            unplaced_total += len(unplaced)
            if unplaced:
                line += f"; {len(unplaced)} rows not where their source says ({', '.join(unplaced[:5])})"
        parsed = "reconciled" if run.returncode == 0 else "needs_review"
        paths = {"parse": parsed, "convert": convert_verdict(cli, pdf, password)}
        if not password:  # the Watch Folder takes no passwords
            paths["watch"] = watched.get(pdf.name, "missing")
        if len(set(paths.values())) > 1:
            split_verdicts.append(pdf.name)
            line += "; verdicts differ: " + ", ".join(f"{k} {v}" for k, v in paths.items())
        print(line)
    print(f"total: {reconciled} of {len(pdfs)} statements reconcile")
    print(f"rows of reconciled statements not where their source says: {unplaced_total}")
    print(f"statements whose verdicts differ between parse, convert and the Watch Folder: "
          f"{len(split_verdicts)}")


if __name__ == "__main__":
    main()
