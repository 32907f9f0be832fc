#!/bin/sh
# Runs module AXIF on a generated thick cylinder (bench/axif_cylinder.cpp)
# once for each thread count given, twice each, and prints the wall time of
# the run and of its results phase: the element results of every harmonic
# part (on the calling thread: on the team they cost as much) for its
# "Fourier" set and for each plane, the recombination on the planes and the
# results file.
#
#   bench/axif_results_threads.sh BUILD W H NPLAN [THREADS...]
#
# BUILD is a build tree (a Release one for timings), W x H the cells (W
# across the wall, H along the axis), NPLAN the planes, THREADS the counts
# of OMP_NUM_THREADS (default: 1 8; "default" leaves it unset).  NORDRE 3
# (four harmonic parts are not negligible).  The study goes to
# /tmp/axif_results_threads_WxH.  The screen's "CPU time for computation in
# NPLAN planes" is the phase's wall time.
set -eu
if [ $# -lt 4 ]; then
    echo "usage: $0 BUILD W H NPLAN [THREADS...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
w=$2
h=$3
nplan=$4
shift 4
[ $# -gt 0 ] || set -- 1 8
dir=/tmp/axif_results_threads_${w}x$h
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/axif_cylinder" "$w" "$h" "$dir" 3 "$nplan"
for t in "$@"; do
    for run in 1 2; do
        line=$("$(dirname "$0")/time_voran.sh" "$build" "$dir" "$t")
        phase=$(sed -n 's/.*computation in .* planes *: *\([0-9.]*\).*/\1/p' "$dir/screen.txt")
        echo "threads $t run $run: $line, results phase ${phase} s"
    done
done
