#!/bin/bash
# The window host's start-up: from exec to the first frame on the screen of
# a virtual display (Xvfb, black root), without a sound device (ALSA asked
# for one that is not there) and with one (SDL's disk driver), beside a
# minimal SDL2 program that presents one frame with the software renderer
# (build/bench_one_frame), all in the same run; bench_first_frame times each.
#
#   tests/bench/window_start.sh [BINARY] [RUNS]
#
# BINARY defaults to build/khosop, RUNS to 5.  Prints min/median/max of each
# on standard error and, on standard output, one line a figure:
# ROW<TAB>figure<TAB>program<TAB>reference<TAB>ratio.
set -eu

here=$(cd "$(dirname "$0")/../.." && pwd)
binary=$(realpath "${1:-$here/build/khosop}")
runs=${2:-5}
build=$here/build
demo=$build/demo

[ -x "$binary" ] || { echo "no program at $binary (make build)" >&2; exit 2; }
for tool in bench_first_frame bench_one_frame; do
    [ -x "$build/$tool" ] || { echo "no $build/$tool (make build)" >&2; exit 2; }
done
[ -f "$demo/TITLE2.FIG" ] || { echo "no demo directory at $demo (make build)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (make deps)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/khosop-start-XXXXXX")
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -br -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
cp "$demo"/TITLE2.FIG "$demo"/HELP.TXT "$demo"/*.TST "$work"/

# One start of the case named $1, its time in ms appended to $work/$1.
start() {
    case $1 in
        reference) (cd "$work" && "$build/bench_first_frame" "$build/bench_one_frame") ;;
        nosound) (cd "$work" && KHOSOP_HOST=window SDL_AUDIODRIVER=alsa AUDIODEV=khosop-no-such-device \
                     "$build/bench_first_frame" "$binary" 2>/dev/null) ;;
        sound) (cd "$work" && KHOSOP_HOST=window SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
                   "$build/bench_first_frame" "$binary" 2>/dev/null) ;;
    esac >>"$work/$1"
}
# Interleaved, so that the machine's load falls on all alike.
for _ in $(seq 1 "$runs"); do
    for case in reference nosound sound; do start $case; done
done

median() { sort -n "$work/$1" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
for case in reference nosound sound; do
    sort -n "$work/$case" | awk -v name="$case" '{ a[NR] = $1 }
        END { printf "%s: exec to first frame min %.1f ms, median %.1f ms, max %.1f ms\n", name, a[1], a[int((NR + 1) / 2)], a[NR] }' >&2
done
ref=$(median reference)
row() {  # figure, case
    awk -v f="$1" -v p="$(median "$2")" -v r="$ref" \
        'BEGIN { printf "ROW\t%s\t%.1f ms\t%.1f ms\t%.2f ×\n", f, p, r, p / r }'
}
row "window: exec → first frame under Xvfb, no sound device" nosound
row "window: exec → first frame under Xvfb, a sound device" sound
