#!/bin/sh
# Runs sub-module LINF on a generated pressurised cavity (bench/linf_cavity.cpp)
# and prints its wall time, peak memory and the CPU lines of the assembly,
# the factorisation and the whole solution.
#
#   bench/linf_cavity.sh BUILD N [DIR]
#
# BUILD is a build tree (a Release one for timings: build/release), N the
# boundary elements (2 N nodes; N = 500 gives 1000), DIR the study directory
# (default /tmp/linf_cavity_N; its contents are replaced).
set -eu
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 BUILD N [DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
n=$2
dir=${3:-/tmp/linf_cavity_${n}}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/linf_cavity" "$n" "$dir"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
grep -E 'Temps CPU pour' "$dir/screen.txt" || true
