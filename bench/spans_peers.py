#!/usr/bin/python3
"""Text spans of a 300-page statement: tallyvale-cli spans against pdftotext -bbox-layout,
mutool draw -F stext and PyMuPDF's get_text('words'). Interleaved runs, medians, ratios and
peak memory; then OCR of a 4-page scan one page at a time against one page per core.

Run by `make bench` with Debian's /usr/bin/python3 (PyMuPDF is python3-fitz)."""

import argparse
import json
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


def run(argv, memory_file):
    """Wall time and CPU time (user + system) in seconds and peak resident memory in MB of one
    run, output discarded. GNU time reports the memory: a child forked from this interpreter
    would count the interpreter's own pages as its peak."""
    start = time.perf_counter()
    child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", memory_file] + argv,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    err = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{argv[0]} failed ({child.returncode}): {err.strip()}")
    with open(memory_file) as f:
        peak_kb = int(f.read().split()[-1])
    return elapsed, usage.ru_utime + usage.ru_stime, peak_kb / 1024


def second_reading(args, work, plain_pdf, memory_file):
    """The same statement shown in two-byte glyph codes with ToUnicode maps, as Chromium prints:
    the plain reading of the text layer gives codes, so tallyvale-cli spans reads it a second
    time through the fonts (Poppler). Against the plain statement, which is read once."""
    glyphs_pdf = os.path.join(work, "glyphs.pdf")
    subprocess.run([args.generator, "glyphs", glyphs_pdf, str(args.pages), str(args.rows)],
                   check=True)
    runs = {"first reading (plain text)": [args.cli, "spans", plain_pdf],
            "both readings (glyph codes)": [args.cli, "spans", glyphs_pdf]}
    wall = {name: [] for name in runs}
    cpu = {name: [] for name in runs}
    memory = {name: 0.0 for name in runs}
    for _ in range(args.rounds):
        for name, argv in runs.items():
            seconds, cpu_seconds, megabytes = run(argv, memory_file)
            wall[name].append(seconds)
            cpu[name].append(cpu_seconds)
            memory[name] = max(memory[name], megabytes)
    spans = {name: json.loads(subprocess.run(argv, check=True, capture_output=True).stdout)
             for name, argv in runs.items()}
    print(f"\nThe second reading through the fonts on the same {args.pages}-page statement, "
          f"whole processes, median of {args.rounds} interleaved runs:")
    print(f"  {'':28} {'wall':>9} {'cpu':>9} {'peak':>9} {'spans':>7}")
    for name in runs:
        print(f"  {name:28} {statistics.median(wall[name]) * 1000:6.1f} ms "
              f"{statistics.median(cpu[name]) * 1000:6.1f} ms {memory[name]:6.1f} MB "
              f"{spans[name]['vectorSpanCount']:7d}")
    first, both = runs
    added = statistics.median(wall[both]) - statistics.median(wall[first])
    print(f"  the second reading adds {added * 1000:.1f} ms wall, "
          f"{statistics.median(wall[both]) / statistics.median(wall[first]):.1f}x the first "
          f"reading alone")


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

        wall = {name: [] for name in tools}
        cpu = {name: [] for name in tools}
        memory = {name: 0.0 for name in tools}
        memory_file = os.path.join(work, "peak")
        for _ in range(args.rounds):
            for name, argv in tools.items():  # interleaved, so drift hits every tool alike
                seconds, cpu_seconds, megabytes = run(argv, memory_file)
                wall[name].append(seconds)
                cpu[name].append(cpu_seconds)
                memory[name] = max(memory[name], megabytes)

        ours = "tallyvale-cli spans"
        median = {name: statistics.median(wall[name]) for name in tools}
        cpu_median = {name: statistics.median(cpu[name]) for name in tools}
        size_kb = os.path.getsize(pdf) / 1024
        print(f"\nText spans of a {args.pages}-page statement ({args.rows} rows a page, "
              f"{size_kb:.0f} KB, Flate), whole processes, median of {args.rounds} interleaved "
              f"runs (ratios: peer / ours):")
        print(f"  {'':28} {'wall':>9} {'ratio':>6} {'cpu':>9} {'ratio':>6} {'peak':>9}")
        for name in tools:
            ratios = ("", "") if name == ours else (f"{median[name] / median[ours]:.1f}x",
                                                   f"{cpu_median[name] / cpu_median[ours]:.1f}x")
            print(f"  {name:28} {median[name] * 1000:6.1f} ms {ratios[0]:>6} "
                  f"{cpu_median[name] * 1000:6.1f} ms {ratios[1]:>6} {memory[name]:6.1f} MB")
        peers = [name for name in tools if name != ours]
        fastest = min(peers, key=lambda name: median[name])
        print(f"  fastest peer ({fastest}) / ours: {median[fastest] / median[ours]:.1f}x wall, "
              f"{cpu_median[fastest] / cpu_median[ours]:.1f}x cpu (goal: 3x); our peak memory "
              f"{memory[ours]:.1f} MB (goal: under 64 MB)")

        second_reading(args, work, pdf, memory_file)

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
