#!/bin/sh
# Runs module LINE on a generated plate of COQ4 shells and prints its wall
# time, peak memory, the CPU times voran reports for the element loop
# (assembly), the factorisation, the solution and the stresses, and the
# centre deflection.
#
#   bench/line_shell_plate.sh BUILD N PATH [DIR]
#
# BUILD is a build tree (a Release one for timings), N the cells per side,
# PATH memory, blocks, mul, mulio or par (see bench/line_shell_plate.cpp),
# DIR the study directory (default /tmp/line_shell_plate_N_PATH; its
# contents are replaced).  N = 128 gives about 1E5 equations, N = 408 about
# 1E6.  Limit the threads of the sparse paths on a shared machine, e.g.
# OMP_NUM_THREADS=4 OPENBLAS_NUM_THREADS=1 OMP_WAIT_POLICY=PASSIVE.
set -eu
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
    echo "usage: $0 BUILD N memory|blocks|mul|mulio|par [DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
n=$2
path=$3
dir=${4:-/tmp/line_shell_plate_${n}_${path}}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/line_shell_plate" "$n" "$path" "$dir"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
grep -E 'CPU time for (assembly|factorisation|solution|stress)' "$dir/screen.txt" || true
awk '/DISPLACEMENTS AT NODES/ { f = 1 } f && NF == 7 && $1 ~ /^[0-9]+$/ { print "centre node", $1, "w", $4; exit }' \
    "$dir/etude_calc.list"
