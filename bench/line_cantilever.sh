#!/bin/sh
# Runs module LINE with the multifrontal solver on a generated cantilever of
# 20-node bricks once per thread count and prints, for each, the wall time,
# the peak memory and the times of the screen (wall times, whatever their
# label says) of the factorisation and of the results phase (stress
# computation: the element results, reactions and results file).
#
#   bench/line_cantilever.sh BUILD NX NY NZ [THREADS...]
#
# BUILD is a build tree (a Release one for timings: build/release); the
# thread counts (default 1 4 8 15) go to OMP_NUM_THREADS.  NX = 42, NY = NZ =
# 16 give 1.4E5 equations; NX = 80, NY = 24, NZ = 22 about 5.4E5.  The study
# directory is /tmp/line_cantilever_NX_NY_NZ (its contents are replaced).
set -eu
if [ $# -lt 4 ]; then
    echo "usage: $0 BUILD NX NY NZ [THREADS...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
nx=$2 ny=$3 nz=$4
shift 4
[ $# -eq 0 ] && set -- 1 4 8 15
dir=/tmp/line_cantilever_${nx}_${ny}_${nz}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/line_cantilever" "$nx" "$ny" "$nz" mul "$dir" | head -1
for threads in "$@"; do
    printf 'threads %s: ' "$threads"
    OMP_NUM_THREADS=$threads "$(dirname "$0")/time_voran.sh" "$build" "$dir"
    grep -iE 'CPU time for.*(factori|fac|stress comp)' "$dir/screen.txt" || true
done
