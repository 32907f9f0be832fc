#!/bin/sh
# Runs module LINE (or MODE, FLAM, DYNI, LINC, SSTR) on a generated cube or
# column and prints its wall time and peak memory.
#
#   bench/line_cube.sh BUILD N PATH [DIR] [MODULE] [LAYERS]
#
# BUILD is a build tree (a Release one for timings: build/release), N the
# elements per edge of the base, PATH memory, blocks, mul, mulio or par (see
# bench/line_cube.cpp), DIR the study directory (default
# /tmp/line_cube_N_PATH; its contents are replaced), MODULE LINE (default),
# MODE (the 10 lowest eigenpairs), FLAM (the 5 lowest buckling factors of
# the load case), DYNI (200 time steps), LINC (the damped harmonic
# response, memory or blocks), GTEP (model 74, the load in 5 full Newton
# steps; the iteration count is printed), MCCB (model 58, 20 time steps
# of full Newton; the iteration count is printed), RODO1 or RODO4 (model
# 106, 100 dynamic increments with IMET 1 or 4; memory, blocks, mul or
# mulio) or SSTR (the condensation on about 1000
# degrees of freedom of the top face, memory or blocks), whose phase times
# are printed too, LAYERS the elements along the height (default N: the
# cube).  N = 15, 21, 32 give about 1E4, 3E4, 1E5 equations; N = 46 about
# 3E5; the column N = 4, LAYERS = 1333 about 1E5.
#
# voran runs the BLAS and the OpenMP runtime of the PARDISO path on one
# thread unless OPENBLAS_NUM_THREADS or OMP_NUM_THREADS is set; on the
# 1E5-equation cube with MUL, 15 BLAS threads took about twice the wall time
# of one (their workers spin on the small front updates).  MUL shares its
# large fronts among OMP_NUM_THREADS threads (default: every core) with the
# results of one thread; bench/line_cantilever.sh times it per thread count.
set -eu
if [ $# -lt 3 ] || [ $# -gt 6 ]; then
    echo "usage: $0 BUILD N memory|blocks|mul|mulio|par [DIR] [LINE|MODE|FLAM|DYNI|LINC|SSTR|GTEP|MCCB|RODO1|RODO4] [LAYERS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
n=$2
path=$3
module=${5:-LINE}
layers=${6:-$n}
suffix=""
[ "$module" != LINE ] && suffix=_$module
dir=${4:-/tmp/line_cube_${n}_${path}${suffix}}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/line_cube" "$n" "$path" "$dir" 0 "$module" "$layers" | head -2
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
case "$module" in
MODE) grep -E 'CPU time for (K matrix|M matrix|K-VD|[0-9]+ iterations)' "$dir/screen.txt" || true ;;
FLAM) grep -E 'CPU time for|Load factor' "$dir/screen.txt" || true ;;
DYNI) grep -E 'CPU time for' "$dir/screen.txt" | sort | uniq -c | head -20 || true ;;
RODO1 | RODO4)
    grep -E 'CPU time for' "$dir/screen.txt" | grep -v 'for step' || true
    grep -E 'CPU time for step' "$dir/screen.txt" |
        awk -F: '{s += $2; n++} END {if (n) printf "%d increments, %.2f seconds each on average\n", n, s / n}' ;;
LINC | SSTR) grep -E 'CPU time for' "$dir/screen.txt" || true ;;
GTEP | MCCB) echo "iterations: $(grep -c 'Iteration Numero' "$dir/screen.txt")" ;;
*) grep -E 'E-00[0-9] ' "$dir/etude_calc.list" | head -1 ;;
esac
