#!/bin/sh
# Runs module AXIF on a generated thick cylinder (bench/axif_cylinder.cpp)
# once for each thread count given, twice each, and prints the wall time of
# the run and of its results phase: the element results of every harmonic
# part (computed on the team) for its "Fourier" set and for each plane, the
# recombination on the planes and the results file.
#
#   bench/axif_results_threads.sh BUILD W H [THREADS...]
#
# BUILD is a build tree (a Release one for timings), W x H the cells (W
# across the wall, H along the axis), THREADS the counts of OMP_NUM_THREADS
# (default: 1 8; "default" leaves it unset).  NORDRE 3, four planes.  The
# study goes to /tmp/axif_results_threads_WxH.  The screen's "CPU time for
# computing ... planes" is the phase's wall time.
set -eu
if [ $# -lt 3 ]; then
    echo "usage: $0 BUILD W H [THREADS...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
w=$2
h=$3
shift 3
[ $# -gt 0 ] || set -- 1 8
dir=/tmp/axif_results_threads_${w}x$h
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/axif_cylinder" "$w" "$h" "$dir"
for t in "$@"; do
    for run in 1 2; do
        if [ "$t" = default ]; then
            line=$(env -u OMP_NUM_THREADS "$(dirname "$0")/time_voran.sh" "$build" "$dir")
        else
            line=$(OMP_NUM_THREADS=$t "$(dirname "$0")/time_voran.sh" "$build" "$dir")
        fi
        phase=$(grep -i 'plan' "$dir/screen.txt" | sed -n 's/.*: *\([0-9.]*\) .*/\1/p' | tail -1)
        echo "threads $t run $run: $line, results phase ${phase} s"
    done
done
