#!/bin/sh
# Runs module MPLI on a generated column of OBQ8 cells and prints its wall
# time, peak memory and the screen's CPU times: the first step (with the
# assembly and the one factorisation of the step matrix) and each later
# step.
#
#   bench/mpli_column.sh BUILD W H memory|blocks [DIR] [STEPS]
#
# BUILD is a build tree (a Release one for timings: build/release); see
# bench/mpli_column.cpp for W, H and the paths (W = 10, H = 1040: about 1E5
# equations).  DIR defaults to /tmp/mpli_column_W_H_PATH (its contents are
# replaced).
set -eu
if [ $# -lt 4 ] || [ $# -gt 6 ]; then
    echo "usage: $0 BUILD W H memory|blocks [DIR] [STEPS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
dir=${5:-/tmp/mpli_column_$2_$3_$4}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/mpli_column" "$2" "$3" "$4" "$dir" "${6:-200}"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
grep -E 'CPU time for (initialisations|assembly and factorisation)' "$dir/screen.txt" || true
# The steps: count, first, mean and largest time.
grep -E 'CPU time for step' "$dir/screen.txt" | sed 's/.*:[[:space:]]*//' | awk '
    { t = $1 + 0; n++; s += t; if (n == 1) f = t; if (t > m) m = t }
    END { if (n) printf "steps %d: first %.2f s, mean %.3f s, largest %.2f s\n", n, f, s / n, m }'
