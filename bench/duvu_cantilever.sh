#!/bin/sh
# Runs module DUVU (tangent stiffness, multifrontal solver) on a generated
# cantilever of Von Mises 20-node bricks (bench/duvu_cantilever.cpp) once per
# thread count and prints, for each, the wall time, the peak memory, the CPU
# time of the process, the time and iterations of every increment from the
# screen, and the mean time per increment of the elastic increments (one
# iteration; the first left out, its matrix is timed apart on the screen)
# and of the plastic ones (more than one).
#
#   bench/duvu_cantilever.sh BUILD NX NY NZ [THREADS...]
#   bench/duvu_cantilever.sh BUILD NX NY NZ cpu
#
# BUILD is a build tree (a Release one for timings: build/release); the
# thread counts (default 1) go to OMP_NUM_THREADS, and "default" runs
# without it (the program's own team).  NX = 60, NY = NZ = 6
# give 32,760 equations; NX = 80, NY = NZ = 10 110,880.  The study
# directory is /tmp/duvu_cantilever_NX_NY_NZ (its contents are replaced).
# DUVU_MATERIAL, when set, is the group's model record in place of Von
# Mises (bench/duvu_cantilever.cpp), e.g. "21 0.0 1000.0 0.3 0. 30. 30. 10. 1."
# With "cpu", on one thread: the process CPU times of runs of the first
# increment, of the first three and of all five, and their differences,
# the CPU time of the elastic increments 2 and 3 and of the plastic ones 4
# and 5 (the screen's times are wall times, which a busy machine spoils).
set -eu
if [ $# -lt 4 ]; then
    echo "usage: $0 BUILD NX NY NZ [THREADS...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
nx=$2 ny=$3 nz=$4
shift 4
[ $# -eq 0 ] && set -- 1
dir=/tmp/duvu_cantilever_${nx}_${ny}_${nz}
rm -rf "$dir"
mkdir -p "$dir"
cpu_of() { awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "%.2f", u + s }' "$dir/time.txt"; }
if [ "${1:-}" = cpu ]; then
    for n in 1 3 5; do
        "$build/bench/duvu_cantilever" "$nx" "$ny" "$nz" "$dir" "$n" ${DUVU_MATERIAL:+"$DUVU_MATERIAL"} >/dev/null
        printf '%s increments: ' "$n"
        OMP_NUM_THREADS=1 "$(dirname "$0")/time_voran.sh" "$build" "$dir"
        eval "cpu$n=$(cpu_of)"
    done
    awk -v a="$cpu1" -v b="$cpu3" -v c="$cpu5" 'BEGIN {
        printf "CPU time: 1 increment %.2f s, 3 %.2f s, 5 %.2f s\n", a, b, c
        printf "elastic increments 2 and 3: %.2f s each; plastic increments 4 and 5: %.2f s each\n", (b - a) / 2, (c - b) / 2 }'
    exit 0
fi
"$build/bench/duvu_cantilever" "$nx" "$ny" "$nz" "$dir" 5 ${DUVU_MATERIAL:+"$DUVU_MATERIAL"}
for threads in "$@"; do
    printf 'threads %s: ' "$threads"
    "$(dirname "$0")/time_voran.sh" "$build" "$dir" "$threads"
    echo "  CPU time $(cpu_of) s"
    grep -E 'CPU time for (initialisations|assembly and factorisation)' "$dir/screen.txt" | sed 's/^ */  /' || true
    # The screen (MEXE 2): "Iteration number K ..." lines, then "CPU time
    # for step N : T seconds".
    awk '
        /Iteration number/ { it++ }
        /CPU time for step/ {
            n = $5; t = $(NF - 1) + 0
            printf "  increment %s: %d iterations, %.2f s\n", n, it, t
            if (it > 1) { pt += t; pn++; pi += it } else if (n > 1) { et += t; en++ }
            it = 0
        }
        END {
            if (en > 0) printf "  elastic increments after the first: %d, %.2f s each\n", en, et / en
            if (pn > 0) printf "  plastic increments: %d, %.2f s each, %.2f s per iteration\n", pn, pt / pn, pt / pi
        }' "$dir/screen.txt"
done
