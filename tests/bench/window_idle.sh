#!/bin/bash
# What the window host costs at rest at the main menu, under Xvfb: wake-ups a
# second (voluntary and involuntary context switches of all the program's
# threads, from /proc/PID/task/*/status) and processor time (utime + stime of
# /proc/PID/stat), over a stretch after the opening tune has ended.  With
# --latency it also traces the program's writes to the display for the same
# stretch and prints how long after each second boundary the first one came
# (the clock's new digits going out); the tracing itself stops the program
# at each system call, so the wake-ups and processor time of such a run count
# for nothing.
#
#   tests/bench/window_idle.sh [--latency] [BINARY] [RUNS] [SECONDS]
#
# BINARY defaults to build/khosop, RUNS to 5, SECONDS to 10.  Needs Xvfb
# (and strace for --latency).  Prints one line per run, then the minimum,
# median and maximum.
set -eu

latency=0
if [ "${1:-}" = "--latency" ]; then latency=1; shift; fi
here=$(cd "$(dirname "$0")/../.." && pwd)
binary=$(realpath "${1:-$here/build/khosop}")
runs=${2:-5}
seconds=${3:-10}
demo=$here/build/demo
settle=16  # the opening tune, and the 2 s after it before the audio stream closes
hz=$(getconf CLK_TCK)

[ -x "$binary" ] || { echo "no program at $binary (make build)" >&2; exit 2; }
[ -f "$demo/TITLE2.FIG" ] || { echo "no demo directory at $demo (make build)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (make deps)" >&2; exit 2; }
if [ $latency = 1 ]; then command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 2; }; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/khosop-idle-XXXXXX")
xvfb=""
program=""
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

switches() {  # all threads' context switches
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
ticks() {  # utime + stime: fields 14 and 15, after the name in parentheses
    sed 's/^.*) //' /proc/"$1"/stat | awk '{ print $12 + $13 }'
}

results=$work/results
: >"$results"
for run in $(seq 1 "$runs"); do
    dir=$work/run$run
    mkdir -p "$dir"
    cp "$demo"/TITLE2.FIG "$demo"/HELP.TXT "$demo"/*.TST "$dir"/
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    display=:$(head -n1 "$work/display")
    (cd "$dir" && DISPLAY=$display KHOSOP_HOST=window SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=speaker.raw \
        exec "$binary" >out.txt 2>err.txt) &
    program=$!
    sleep "$settle"
    kill -0 "$program" 2>/dev/null || { echo "the program ended: $(cat "$dir/err.txt")" >&2; exit 1; }
    if [ $latency = 1 ]; then
        strace -f -tt -e trace=writev,sendmsg,write -o "$dir/trace" -p "$program" 2>/dev/null &
        tracer=$!
        sleep 1
    fi
    s0=$(switches "$program"); t0=$(ticks "$program"); start=$(date +%s.%N)
    sleep "$seconds"
    s1=$(switches "$program"); t1=$(ticks "$program"); end=$(date +%s.%N)
    if [ $latency = 1 ]; then
        kill -INT "$tracer"; wait "$tracer" 2>/dev/null || true
        # The first write of each second, in milliseconds after its boundary.
        late=$(awk '{ split($2, t, /[:.]/); s = t[1] * 3600 + t[2] * 60 + t[3];
                      if (!(s in seen)) { seen[s] = 1; ms = substr(t[4], 1, 3) + 0; print ms } }' "$dir/trace" |
               sort -n | awk '{ a[NR] = $1 } END { if (NR) printf "first write after the second: min %d ms, median %d ms, max %d ms over %d seconds", a[1], a[int((NR + 1) / 2)], a[NR], NR }')
    fi
    kill "$program"; wait "$program" 2>/dev/null || true; program=""
    kill "$xvfb"; wait "$xvfb" 2>/dev/null || true; xvfb=""
    awk -v s="$((s1 - s0))" -v t="$((t1 - t0))" -v a="$start" -v b="$end" -v hz="$hz" -v run="$run" -v late="${late:-}" \
        'BEGIN { d = b - a; w = s / d; c = 100 * t / hz / d;
                 printf "run %d: %.1f wake-ups/s, %.2f %% of a core over %.1f s %s\n", run, w, c, d, late > "/dev/stderr";
                 printf "%.1f %.2f\n", w, c }' >>"$results"
done
summary() {  # column $1 of the results, named $2
    cut -d' ' -f"$1" "$results" | sort -n |
        awk -v name="$2" '{ a[NR] = $1 } END { printf "%s: min %s, median %s, max %s\n", name, a[1], a[int((NR + 1) / 2)], a[NR] }'
}
summary 1 "wake-ups/s"
summary 2 "CPU % of a core"
