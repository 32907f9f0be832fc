#!/bin/sh
# Runs module MPNL on a generated column of OBQ8 cells and prints its wall
# time, peak memory and the screen's CPU times: the first assembly and
# factorisation, then per step its time and iterations, and from these the
# time per factorisation (with its assembly) and per iteration.
#
#   bench/mpnl_column.sh BUILD W H [IMET1] [DIR] [STEPS]
#
# BUILD is a build tree (a Release one for timings: build/release); see
# bench/mpnl_column.cpp for W, H and IMET1 (W = 10, H = 520: about 5E4
# equations; IMET1 3 by default).  DIR defaults to
# /tmp/mpnl_column_W_H_IMET1 (its contents are replaced).
#
# Step 1's time follows the report of its assembly and factorisation
# (whose time also holds the initial state and step 1's second member), so
# it holds only its iterations: the time per iteration is step 1 over its
# iterations.  Each later step builds its second member and, with IMET1 3,
# assembles and factorises once more: its time less its iterations.  With
# IMET1 1 the later steps reuse the factors, which gives the second member
# alone.
set -eu
if [ $# -lt 3 ] || [ $# -gt 6 ]; then
    echo "usage: $0 BUILD W H [IMET1] [DIR] [STEPS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
imet1=${4:-3}
dir=${5:-/tmp/mpnl_column_$2_$3_$imet1}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/mpnl_column" "$2" "$3" "$imet1" "$dir" "${6:-20}"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
grep -E 'CPU time for (initialisations|assembly and factorisation)' "$dir/screen.txt" || true
grep -E 'CPU time for step' "$dir/screen.txt" | sed 's/.*( *\([0-9]*\) iter.*:[[:space:]]*\([0-9.]*\).*/\1 \2/' |
    awk -v a="$(sed -n 's/.*CPU time for assembly and factorisation.*:[[:space:]]*\([0-9.]*\).*/\1/p' \
        "$dir/screen.txt" | head -1)" '
    { n++; it[n] = $1; t[n] = $2; iters += $1; total += $2 }
    END {
        if (n == 0) exit
        per = it[1] > 0 ? t[1] / it[1] : 0
        f = 0; m = 0
        for (i = 2; i <= n; i++) { f += t[i] - it[i] * per; m++ }
        printf "steps %d, iterations %d, step time %.2f s in all\n", n, iters, total
        printf "first assembly and factorisation %.2f s; per iteration %.3f s (step 1: %d iterations, %.2f s)\n", a,
            per, it[1], t[1]
        if (m > 0) printf "per later step: second member, assembly and factorisation %.2f s (mean of %d steps)\n", f / m, m
    }'
