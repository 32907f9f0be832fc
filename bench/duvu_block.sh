#!/bin/sh
# Runs DUVU's tangent method on a generated block of yielding 20-node bricks
# once per thread count and prints, for each, the wall time, the peak memory
# and the times of the assembly and factorisation of the first matrix and of
# each increment (every iteration assembles and factorises a new matrix of
# option 21) that voran prints.
#
#   bench/duvu_block.sh BUILD NX NY NZ [mul|memory] [THREADS...]
#
# BUILD is a build tree (a Release one for timings: build/release); the
# thread counts (default 1 4 8 15) go to OMP_NUM_THREADS.  20 10 10 give
# 2.7E4 equations, 30 15 15 8.7E4.  The study directory is
# /tmp/duvu_block_NX_NY_NZ_PATH (its contents are replaced).
set -eu
if [ $# -lt 4 ]; then
    echo "usage: $0 BUILD NX NY NZ [mul|memory] [THREADS...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
nx=$2 ny=$3 nz=$4
shift 4
path=mul
if [ $# -gt 0 ] && { [ "$1" = mul ] || [ "$1" = memory ]; }; then
    path=$1
    shift
fi
[ $# -eq 0 ] && set -- 1 4 8 15
dir=/tmp/duvu_block_${nx}_${ny}_${nz}_${path}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/duvu_block" "$nx" "$ny" "$nz" "$path" "$dir"
for threads in "$@"; do
    printf 'threads %s: ' "$threads"
    OMP_NUM_THREADS=$threads "$(dirname "$0")/time_voran.sh" "$build" "$dir"
    grep -E 'CPU time for (assembly|step)' "$dir/screen.txt" || true
    grep -A14 'SUMMARY OF CONVERGENCE' "$dir/etude_calc.list" | grep -E '^ +! +[0-9]' || true
done
