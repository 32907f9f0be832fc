#!/bin/sh
# Times module DUVU on a generated Von Mises cantilever of 20-node bricks
# (bench/duvu_passes.cpp) once per thread count, with the elastic first
# increment alone and with the whole load path, and prints for each the wall
# times, the iterations and the time of an iteration of the plastic part:
# (whole - elastic) / (its iterations - the elastic run's).  Under IMET 1 the
# matrix is factorised once, so that an iteration is one solve, the stress
# pass and the residual pass: mostly the element passes.
#
#   bench/duvu_passes.sh BUILD NX NY NZ IMET [THREADS...]
#
# BUILD is a build tree (a Release one for timings: build/release); the
# thread counts (default 1 4 8 15) go to OMP_NUM_THREADS.  NX = 60, NY = NZ =
# 6 give 3.3E4 equations, NX = 100, NY = NZ = 8 about 9.5E4.  The load path
# is 0.5, 0.7, 0.8, 0.9 and 0.95 of the collapse load.  The study
# directories are /tmp/duvu_passes_NX_NY_NZ_IMET_{elastic,whole} (their
# contents are replaced).
set -eu
if [ $# -lt 5 ]; then
    echo "usage: $0 BUILD NX NY NZ IMET [THREADS...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
nx=$2 ny=$3 nz=$4 imet=$5
shift 5
[ $# -eq 0 ] && set -- 1 4 8 15
here=$(dirname "$0")
base=/tmp/duvu_passes_${nx}_${ny}_${nz}_${imet}
seconds() {
    sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1/time.txt" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = 60 * s + $i; print s }'
}
iterations() {
    sed -n 's/.*Number of iterations \.* = *\([0-9]*\).*/\1/p' "$1/etude_calc.list" | awk '{ s += $1 } END { print s + 0 }'
}
for part in elastic whole; do
    rm -rf "${base}_$part"
    mkdir -p "${base}_$part"
    fractions=0.5
    [ "$part" = whole ] && fractions=0.5,0.7,0.8,0.9,0.95
    "$build/bench/duvu_passes" "$nx" "$ny" "$nz" "$imet" "$fractions" "${base}_$part" | head -1
done
for threads in "$@"; do
    for part in elastic whole; do
        printf 'threads %s, %s: ' "$threads" "$part"
        OMP_NUM_THREADS=$threads "$here/time_voran.sh" "$build" "${base}_$part"
    done
    te=$(seconds "${base}_elastic")
    tw=$(seconds "${base}_whole")
    ie=$(iterations "${base}_elastic")
    iw=$(iterations "${base}_whole")
    awk -v te="$te" -v tw="$tw" -v ie="$ie" -v iw="$iw" -v t="$threads" 'BEGIN {
        d = iw - ie
        per = d > 0 ? (tw - te) / d : 0
        printf("threads %s: iterations %d (elastic run %d), plastic part %.2f s, %.3f s an iteration\n",
               t, iw, ie, tw - te, per)
    }'
done
