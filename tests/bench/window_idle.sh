#!/bin/bash
# What the window host costs at rest at the main menu, under Xvfb, beside
# references in the same run: processor time of the program and of its X
# server (nanoseconds on a processor of all their threads, from
# /proc/PID/task/*/schedstat) over a stretch after the opening tune has
# ended, against `xclock -digital -update 1` on an X server of its own;
# memory (VmRSS) and threads at the menu against a minimal SDL2 program
# showing one frame (build/bench_one_frame); and wake-ups a second (context
# switches of all the program's threads).  The program runs with a sound
# device (SDL's disk driver), with one through ALSA (its null device) and
# without one (ALSA asked for one that is not there), each on a display of
# its own, at the same time as the references.
# With --latency it also traces the program's writes to the display (the
# run with a sound device) and prints how long after each second boundary
# the first one came (the clock's new digits going out); the tracing itself
# stops the program at each system call, so that run's processor time
# counts for nothing.
#
#   tests/bench/window_idle.sh [--latency] [BINARY] [RUNS] [SECONDS]
#
# BINARY defaults to build/khosop, RUNS to 5, SECONDS to 10.  Needs Xvfb and
# xclock (x11-apps; strace for --latency).  Prints one line per run and the
# minimum, median and maximum on standard error and, on standard output,
# one line a figure: ROW<TAB>figure<TAB>program<TAB>reference<TAB>ratio.
set -eu

latency=0
if [ "${1:-}" = "--latency" ]; then latency=1; shift; fi
here=$(cd "$(dirname "$0")/../.." && pwd)
binary=$(realpath "${1:-$here/build/khosop}")
runs=${2:-5}
seconds=${3:-10}
demo=$here/build/demo
minimal=$here/build/bench_one_frame
settle=16  # the opening tune, and the 2 s after it before the audio stream closes

[ -x "$binary" ] || { echo "no program at $binary (make build)" >&2; exit 2; }
[ -x "$minimal" ] || { echo "no $minimal (make build)" >&2; exit 2; }
[ -f "$demo/TITLE2.FIG" ] || { echo "no demo directory at $demo (make build)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (make deps)" >&2; exit 2; }
command -v xclock >/dev/null || { echo "xclock is not installed (x11-apps; make deps)" >&2; exit 2; }
if [ $latency = 1 ]; then command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 2; }; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/khosop-idle-XXXXXX")
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[$i]}" 2>/dev/null && wait "${pids[$i]}" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

switches() {  # all threads' context switches
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
oncpu() {  # all threads' nanoseconds on a processor
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'
}
rss() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }  # kB
threads() { ls /proc/"$1"/task | wc -l; }

# Starts an X server for the case named $1; its pid in xvfb_$1, its name in display_$1.
display() {
    exec 3>"$work/display-$1"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    eval "xvfb_$1=$!"
    pids+=("$!")
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display-$1" ] && break; sleep 0.1; done
    eval "display_$1=:$(head -n1 "$work/display-$1")"
}

# The program's cases: a sound device (SDL's disk driver), one through ALSA
# (its null device), none (ALSA asked for one that is not there).
programs="sound alsa nosound"
cases="$programs xclock"
for run in $(seq 1 "$runs"); do
    for case in $cases minimal; do display $case; done
    dir=$work/run$run
    mkdir -p "$dir"
    cp "$demo"/TITLE2.FIG "$demo"/HELP.TXT "$demo"/*.TST "$dir"/
    for case in $programs; do
        d=display_$case
        case $case in
            sound) sound="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null" ;;
            alsa) sound="SDL_AUDIODRIVER=alsa AUDIODEV=null" ;;
            nosound) sound="SDL_AUDIODRIVER=alsa AUDIODEV=khosop-no-such-device" ;;
        esac
        # shellcheck disable=SC2086 # $sound is words of the environment
        (cd "$dir" && exec env DISPLAY="${!d}" KHOSOP_HOST=window $sound "$binary" >"out-$case.txt" 2>"err-$case.txt") &
        eval "program_$case=$!"
        pids+=("$!")
    done
    DISPLAY=$display_xclock xclock -digital -update 1 >/dev/null 2>&1 &
    program_xclock=$!
    DISPLAY=$display_minimal "$minimal" &
    program_minimal=$!
    pids+=("$program_xclock" "$program_minimal")
    sleep "$settle"
    for case in $programs; do
        p=program_$case
        kill -0 "${!p}" 2>/dev/null || { echo "the program ended: $(cat "$dir/err-$case.txt")" >&2; exit 1; }
    done
    if [ $latency = 1 ]; then
        strace -f -tt -e trace=writev,sendmsg,write -o "$dir/trace" -p "$program_sound" 2>/dev/null &
        tracer=$!
        sleep 1
    fi
    for case in $cases; do
        p=program_$case x=xvfb_$case
        eval "p0_$case=$(oncpu "${!p}") x0_$case=$(oncpu "${!x}") s0_$case=$(switches "${!p}")"
    done
    start=$(date +%s.%N)
    sleep "$seconds"
    end=$(date +%s.%N)
    for case in $cases; do
        p=program_$case x=xvfb_$case
        eval "p1_$case=$(oncpu "${!p}") x1_$case=$(oncpu "${!x}") s1_$case=$(switches "${!p}")"
    done
    late=""
    if [ $latency = 1 ]; then
        kill -INT "$tracer"; wait "$tracer" 2>/dev/null || true
        # The first write of each second, in milliseconds after its boundary.
        late=$(awk '{ split($2, t, /[:.]/); s = t[1] * 3600 + t[2] * 60 + t[3];
                      if (!(s in seen)) { seen[s] = 1; ms = substr(t[4], 1, 3) + 0; print ms } }' "$dir/trace" |
               sort -n | awk '{ a[NR] = $1 } END { if (NR) printf "; first write after the second: min %d ms, median %d ms, max %d ms over %d seconds", a[1], a[int((NR + 1) / 2)], a[NR], NR }')
    fi
    d=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    summary="run $run over $d s:"
    for case in $cases; do
        p=program_$case
        eval "ns=\$((p1_$case - p0_$case)) xns=\$((x1_$case - x0_$case)) sw=\$((s1_$case - s0_$case))"
        # Percent of a core: nanoseconds over those in 1 % of a core over the stretch.
        awk -v ns="$ns" -v x="$xns" -v s="$sw" -v d="$d" \
            'BEGIN { printf "%f %f %f\n", ns / (1e7 * d), x / (1e7 * d), s / d }' >>"$work/cpu-$case"
        [ "$case" = xclock ] || echo "$(rss "${!p}") $(threads "${!p}")" >>"$work/mem-$case"
        summary="$summary $case $(tail -n1 "$work/cpu-$case" | awk '{ printf "%.4f %% + %.4f %% (X), %.1f wake-ups/s", $1, $2, $3 }')"
        [ "$case" = xclock ] || summary="$summary, $(tail -n1 "$work/mem-$case" | awk '{ printf "%.1f MB %d threads", $1 / 1024, $2 }')"
        summary="$summary;"
    done
    echo "$(rss "$program_minimal") $(threads "$program_minimal")" >>"$work/mem-minimal"
    echo "$summary minimal $(tail -n1 "$work/mem-minimal" | awk '{ printf "%.1f MB %d threads", $1 / 1024, $2 }')$late" >&2
    # The programs first, then their X servers.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[$i]}" 2>/dev/null || true
        wait "${pids[$i]}" 2>/dev/null || true
    done
    pids=()
done

median() {  # of column $2 of the file $1
    cut -d' ' -f"$2" "$work/$1" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}
range() {  # min, median, max of column $2 of the file $1
    cut -d' ' -f"$2" "$work/$1" | sort -g | awk '{ a[NR] = $1 } END { printf "min %g, median %g, max %g", a[1], a[int((NR + 1) / 2)], a[NR] }'
}
for case in $cases; do
    echo "$case: CPU % $(range "cpu-$case" 1); X server % $(range "cpu-$case" 2); wake-ups/s $(range "cpu-$case" 3)" >&2
done
for case in $programs minimal; do
    echo "$case: RSS kB $(range "mem-$case" 1); threads $(range "mem-$case" 2)" >&2
done

name() {
    case $1 in
        sound) echo "a sound device" ;;
        alsa) echo "a sound device through ALSA" ;;
        nosound) echo "no sound device" ;;
    esac
}
for case in $programs; do
    awk -v f="window: idle at the menu, CPU (program + X server), $(name $case)" \
        -v p="$(median "cpu-$case" 1)" -v x="$(median "cpu-$case" 2)" \
        -v rp="$(median cpu-xclock 1)" -v rx="$(median cpu-xclock 2)" 'BEGIN {
        printf "ROW\t%s\t%.4f %% + %.4f %%\t%.4f %% + %.4f %% (xclock -digital -update 1)\t%.2f ×\n",
               f, p, x, rp, rx, (p + x) / (rp + rx) }'
done
for case in $programs; do
    awk -v f="window: memory at the menu, $(name $case)" -v m="$(median "mem-$case" 1)" -v t="$(median "mem-$case" 2)" \
        -v rm="$(median mem-minimal 1)" -v rt="$(median mem-minimal 2)" 'BEGIN {
        printf "ROW\t%s\t%.1f MB, %d threads\t%.1f MB, %d threads (one SDL2 frame, software)\t%.2f ×\n",
               f, m / 1024, t, rm / 1024, rt, m / rm }'
done
