#!/usr/bin/env bash
# make fuzz: runs every fuzz target in turn for a bounded time over its corpus and seeds, then
# prints one line per target with its executions. A target that finds a crash, a hang or too
# much memory fails the run, after the others have had their turn.
# Usage: fuzz/run_fuzzers.sh <fuzz build folder> <seconds per target> [target ...]
set -euo pipefail

build=${1:?usage: run_fuzzers.sh <fuzz build folder> <seconds per target> [target ...]}
seconds=${2:?usage: run_fuzzers.sh <fuzz build folder> <seconds per target> [target ...]}
shift 2
table="$build/fuzz/fuzzers.tsv"
logs="$build/fuzz/logs"
[ -f "$table" ] || { echo "run_fuzzers: $table is missing; configure with TALLYVALE_FUZZ=ON" >&2; exit 2; }
case "$seconds" in ''|*[!0-9]*) echo "run_fuzzers: seconds must be a whole number, not '$seconds'" >&2; exit 2;; esac
mkdir -p "$logs"

# The value of a libFuzzer final statistic ("stat::number_of_executed_units: 123") in a log.
stat_of() {
  sed -n "s/^stat::$1: *\([0-9]*\).*/\1/p" "$2" | tail -n 1
}

rows=()
failed=0
while IFS=$'\t' read -r -a fields; do
  [ ${#fields[@]} -ge 4 ] || continue
  name=${fields[0]} program=${fields[1]} corpus=${fields[2]} seeds=${fields[3]}
  options=("${fields[@]:4}")
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  log="$logs/$name.log"
  echo "fuzz: $name for ${seconds}s (log: $log)"
  status=0
  "$program" -max_total_time="$seconds" "${options[@]}" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
  runs=$(stat_of number_of_executed_units "$log")
  rss=$(stat_of peak_rss_mb "$log")
  found=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    result=ok
  else
    failed=1
    result="FAILED (exit $status)${found:+: $found}"
  fi
  corpus_size=$(find "$corpus" -type f | wc -l)
  rows+=("$name|${runs:-?}|$(( ${runs:-0} / (seconds > 0 ? seconds : 1) ))|$corpus_size|${rss:-?}|$result")
done <"$table"

[ ${#rows[@]} -gt 0 ] || { echo "run_fuzzers: no target matches '$*'" >&2; exit 2; }
echo
printf '%-26s %14s %9s %8s %9s  %s\n' target executions "exec/s" corpus "peak MB" result
for row in "${rows[@]}"; do
  IFS='|' read -r name runs rate corpus_size rss result <<<"$row"
  printf '%-26s %14s %9s %8s %9s  %s\n' "$name" "$runs" "$rate" "$corpus_size" "$rss" "$result"
done
exit "$failed"
