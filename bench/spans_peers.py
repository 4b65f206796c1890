#!/usr/bin/python3
"""Text spans of a 300-page statement: tallyvale-cli spans against pdftotext -bbox-layout,
mutool draw -F stext and PyMuPDF's get_text('words'). Interleaved runs, medians, ratios and
peak memory; then OCR of a 4-page scan one page at a time against one page per core.

Run by `make bench` with Debian's /usr/bin/python3 (PyMuPDF is python3-fitz)."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PYMUPDF_WORDS = """
import sys, fitz
words = 0
with fitz.open(sys.argv[1]) as doc:
    for page in doc:
        words += len(page.get_text('words'))
print(words)
"""


def run(argv):
    """Wall time in seconds and peak resident memory in MB of one run, output discarded."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    err = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{argv[0]} failed ({child.returncode}): {err.strip()}")
    return elapsed, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir", help="the benchmark build folder")
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--pages", type=int, default=300)
    parser.add_argument("--rows", type=int, default=40)
    args = parser.parse_args()
    args.cli = os.path.join(args.build_dir, "cli", "tallyvale-cli")
    args.generator = os.path.join(args.build_dir, "bench", "make-statement-pdf")
    args.ocr_bench = os.path.join(args.build_dir, "bench", "ocr-parallel-bench")

    work = tempfile.mkdtemp(prefix="tallyvale-bench-")
    try:
        pdf = os.path.join(work, "statement.pdf")
        subprocess.run([args.generator, "text", pdf, str(args.pages), str(args.rows)], check=True)
        tools = {"tallyvale-cli spans": [args.cli, "spans", pdf]}
        if shutil.which("pdftotext"):
            tools["pdftotext -bbox-layout"] = ["pdftotext", "-bbox-layout", pdf, "-"]
        if shutil.which("mutool"):
            tools["mutool draw -F stext"] = ["mutool", "draw", "-q", "-F", "stext", "-o",
                                             os.devnull, pdf]
        tools["PyMuPDF get_text('words')"] = ["/usr/bin/python3", "-c", PYMUPDF_WORDS, pdf]

        times = {name: [] for name in tools}
        memory = {name: 0.0 for name in tools}
        for _ in range(args.rounds):
            for name, argv in tools.items():  # interleaved, so drift hits every tool alike
                seconds, megabytes = run(argv)
                times[name].append(seconds)
                memory[name] = max(memory[name], megabytes)

        ours = statistics.median(times["tallyvale-cli spans"])
        size_kb = os.path.getsize(pdf) / 1024
        print(f"\nText spans of a {args.pages}-page statement ({args.rows} rows a page, "
              f"{size_kb:.0f} KB, Flate), median of {args.rounds} interleaved runs:")
        for name in tools:
            median = statistics.median(times[name])
            ratio = "" if name.startswith("tallyvale") else f"   ours is {median / ours:.1f}x faster"
            print(f"  {name:28} {median * 1000:8.1f} ms   peak {memory[name]:6.1f} MB{ratio}")
        peers = [statistics.median(times[n]) for n in tools if not n.startswith("tallyvale")]
        print(f"  fastest peer / ours: {min(peers) / ours:.1f}x (goal: 3x); "
              f"our peak memory {memory['tallyvale-cli spans']:.1f} MB (goal: under 64 MB)")

        # A scan: four statement pages rendered to gray images and put back as image pages.
        text = os.path.join(work, "four-pages.pdf")
        subprocess.run([args.generator, "text", text, "4", str(args.rows)], check=True)
        subprocess.run(["pdftoppm", "-gray", "-r", "200", text, os.path.join(work, "scan")],
                       check=True)
        images = sorted(f for f in os.listdir(work) if f.endswith(".pgm"))
        scan = os.path.join(work, "scan.pdf")
        subprocess.run([args.generator, "scan", scan] + [os.path.join(work, f) for f in images],
                       check=True)
        print()
        subprocess.run([args.ocr_bench, scan, "2"], check=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
