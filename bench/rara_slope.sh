#!/bin/sh
# Times module RARA (method N) on a generated soil block and gives the wall
# time per iteration (the iteration lines of the screen counted).
#
#   bench/rara_slope.sh BUILD N memory|mul STEPS [DIR]
#
# BUILD is a build tree (a Release one for timings), N the elements along
# each edge (N = 316: about 1E5 equations), DIR the study directory
# (default /tmp/rara_slope_N_PATH; its contents are replaced).
set -eu
if [ $# -lt 4 ] || [ $# -gt 5 ]; then
    echo "usage: $0 BUILD N memory|mul STEPS [DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
dir=${5:-/tmp/rara_slope_$2_$3}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/rara_slope" "$2" "$3" "$4" "$dir"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
iterations=$(grep -c 'Convergence =' "$dir/screen.txt" || true)
seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$dir/time.txt" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = 60 * s + $i; print s }')
awk -v s="$seconds" -v n="$iterations" 'BEGIN { printf "%d iterations, %.3f s per iteration (whole run)\n", n, (n > 0 ? s / n : 0) }'
