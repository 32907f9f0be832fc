#!/bin/sh
# Runs module MPNL on a generated footing on a plastic strip
# (bench/mpnl_footing.cpp) once for each thread count given, twice each,
# and prints the wall time of the run and, from the screen's step times,
# the iterations and the time per iteration of the steps after the first.
# With IMET1 1 (the default) those steps keep the factors of the first: an
# iteration is one solve, the element results of code 71 and the residual
# pass of code 51, whose elements the team computes.
#
#   bench/mpnl_footing.sh BUILD W H [IMET1] [THREADS...]
#
# BUILD is a build tree (a Release one for timings: build/release), W and H
# the cells across and down (60 30: about 22,000 equations), THREADS the
# counts of OMP_NUM_THREADS (default: 1 8; "default" leaves it unset).  The
# study goes to /tmp/mpnl_footing_W_H_IMET1.
set -eu
if [ $# -lt 3 ]; then
    echo "usage: $0 BUILD W H [IMET1] [THREADS...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
w=$2
h=$3
imet1=${4:-1}
[ $# -ge 4 ] && shift 4 || shift 3
[ $# -gt 0 ] || set -- 1 8
dir=/tmp/mpnl_footing_${w}_${h}_$imet1
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/mpnl_footing" "$w" "$h" "$imet1" "$dir"
for t in "$@"; do
    for run in 1 2; do
        line=$("$(dirname "$0")/time_voran.sh" "$build" "$dir" "$t")
        steps=$(grep -E 'CPU time for step' "$dir/screen.txt" |
            sed 's/.*step *\([0-9]*\) *( *\([0-9]*\) iter.*:[[:space:]]*\([0-9.]*\).*/\1 \2 \3/' |
            awk '{ printf "%s step %d: %d it. %.2f s", sep, $1, $2, $3; sep = ","
                   if ($1 > 1) { it += $2; t += $3 } }
                 END { if (it > 0) printf "; after step 1 %.4f s per iteration", t / it }')
        echo "threads $t run $run: $line; $steps"
    done
done
