#!/bin/sh
# Times module LIMI on a generated strip footing and gives the wall time per
# solution (the total number of solutions from the screen: the first one,
# then one forward and back substitution per inner step).
#
#   bench/limi_footing.sh BUILD N [DIR]
#
# BUILD is a build tree (a Release one for timings), N the elements along
# the height (N = 112: about 50 000 equations), DIR the study directory
# (default /tmp/limi_footing_N; its contents are replaced).
set -eu
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 BUILD N [DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
dir=${3:-/tmp/limi_footing_$2}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/limi_footing" "$2" "$dir"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
solutions=$(sed -n 's/.*Nombre total de resolutions : *//p' "$dir/screen.txt" | tail -1)
seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$dir/time.txt" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = 60 * s + $i; print s }')
awk -v s="$seconds" -v n="${solutions:-0}" 'BEGIN { printf "%d solutions, %.4f s per solution (whole run)\n", n, (n > 0 ? s / n : 0) }'
