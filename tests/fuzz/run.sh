#!/bin/sh
# Runs the fuzz targets of a build side by side and reports what each did.
#   tests/fuzz/run.sh BUILD-DIR SECONDS [TARGET...]
# TARGET is a name like loader (all fuzz_* of BUILD-DIR when none is given).
# At most $JOBS (6) run at once, one job each.  Corpora, logs and crashes
# stay under $FUZZ_WORK (a new temporary folder when unset), one folder per
# target; a corpus found there is used and grown again.  Exits 1 when a
# target left a crashing input or did not run to its end.
set -eu
build=$(cd "$1" && pwd)
seconds=$2
shift 2
jobs=${JOBS:-6}
work=${FUZZ_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/khosop-fuzz.XXXXXX")}
mkdir -p "$work"
# The targets change folder while they run: their crashing inputs need a full path.
work=$(cd "$work" && pwd)
if [ $# -eq 0 ]; then
  set --
  for f in "$build"/fuzz_*; do [ -x "$f" ] && set -- "$@" "${f##*/fuzz_}"; done
fi
echo "fuzzing $* for $seconds s each, $jobs at once, in $work"
for t in "$@"; do echo "$t"; done | xargs -P "$jobs" -I{} sh -c '
  t={}; d="$1/$t"; mkdir -p "$d/corpus" "$d/crashes"
  # The program and the platform print their own messages; libFuzzer keeps its own.
  "$2/fuzz_$t" -max_total_time="$3" -print_final_stats=1 -timeout=25 -rss_limit_mb=2048 \
    -close_fd_mask=3 -artifact_prefix="$d/crashes/" "$d/corpus" > "$d/log.txt" 2>&1 || true
' sh "$work" "$build" "$seconds"
printf '%-16s %14s %10s %8s %8s\n' target executions "per s" "rss MB" crashes
failed=""
for t in "$@"; do
  d="$work/$t"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$d/log.txt")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$d/log.txt")
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$d/log.txt")
  crashes=$(ls "$d/crashes" | wc -l)
  printf '%-16s %14s %10s %8s %8s\n' "$t" "${runs:-?}" "${rate:-?}" "${rss:-?}" "$crashes"
  if [ "$crashes" -ne 0 ] || [ -z "$runs" ]; then failed="$failed $t"; fi
done
if [ -n "$failed" ]; then
  echo "failed:$failed (logs and inputs in $work)" >&2
  exit 1
fi
