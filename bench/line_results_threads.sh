#!/bin/sh
# Runs module LINE on a generated shell plate (bench/line_shell_plate.cpp)
# once for each thread count given, twice each, and prints the wall time of
# the run and of its results phase: the element result loop (the shells'
# stresses, computed on the team), the nodal averages and the results file.
#
#   bench/line_results_threads.sh BUILD N KIND [THREADS...]
#
# BUILD is a build tree (a Release one for timings), N the cells per side,
# KIND COQ4, CMQ4:L or CMQ8:L (L layers of multilayer shells), THREADS the
# counts of OMP_NUM_THREADS (default: 1 8; "default" leaves it unset).  The
# study goes to /tmp/line_results_threads_N; the multifrontal path solves.
# The screen's "CPU time for stress computation" is the phase's wall time.
set -eu
if [ $# -lt 3 ]; then
    echo "usage: $0 BUILD N COQ4|CMQ4:L|CMQ8:L [THREADS...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
n=$2
kind=$3
shift 3
[ $# -gt 0 ] || set -- 1 8
dir=/tmp/line_results_threads_$n
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/line_shell_plate" "$n" mul "$dir" 0 "$kind"
for t in "$@"; do
    for run in 1 2; do
        line=$("$(dirname "$0")/time_voran.sh" "$build" "$dir" "$t")
        phase=$(sed -n 's/.*CPU time for stress computation *: *\([0-9.]*\).*/\1/p' "$dir/screen.txt")
        echo "threads $t run $run: $line, results phase ${phase} s"
    done
done
