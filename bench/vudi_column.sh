#!/bin/sh
# Runs module VUDI on a generated column of CBQ8 cells (bench/csli_column.cpp)
# and prints its wall time, peak memory, the first step (with the assembly
# and factorisation of the step matrix) and the mean time per step and per
# equilibrium iteration of the later steps.
#
#   bench/vudi_column.sh BUILD W H skyline|mul [DIR] [STEPS]
#
# W = 10, H = 1040: about 1E5 equations.  DIR defaults to
# /tmp/vudi_column_W_H_SOLVER (its contents are replaced); STEPS to 20.
set -eu
if [ $# -lt 4 ] || [ $# -gt 6 ]; then
    echo "usage: $0 BUILD W H skyline|mul [DIR] [STEPS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
case "$4" in
skyline) module=vudi ;;
mul) module=vudi-mul ;;
*) echo "solver: skyline or mul" >&2; exit 2 ;;
esac
dir=${5:-/tmp/vudi_column_$2_$3_$4}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/csli_column" "$2" "$3" memory "$dir" "${6:-20}" "$module"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
grep -E 'CPU time for (initialisations|assembly and factorisation)' "$dir/screen.txt" || true
# The steps: "CPU time for step N  ( K iter.) : T seconds".
grep -E 'CPU time for step' "$dir/screen.txt" | sed -E 's/.*\( *([0-9]+) iter\.\).*:[[:space:]]*([0-9.]+).*/\1 \2/' | awk '
    { n++; t = $2 + 0; if (n == 1) f = t; else { s += t; k += $1 } }
    END { if (n > 1) printf "steps %d: first %.2f s; later steps mean %.3f s, per iteration %.3f s\n", n, f, s / (n - 1), s / k }'
