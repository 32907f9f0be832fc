#!/bin/sh
# Runs module CVCR on a generated 2D pavement with visco-elastic layers
# (bench/cvcr_viscous_lines.cpp) and prints its wall time, peak memory, the
# iteration table and the CPU reports of the assembly, the factorisation,
# and every iteration's solution and residual (the residual report holds
# the strains, the layer laws and the out-of-balance forces).
#
#   bench/cvcr_viscous_lines.sh BUILD [NLIGN] [DIR]
#
# BUILD is a build tree (a Release one for timings: build/release), NLIGN
# the elements of a line (default 200), DIR the study directory (default
# /tmp/cvcr_viscous_lines_NLIGN; its contents are replaced).
set -eu
if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: $0 BUILD [NLIGN] [DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
nlign=${2:-200}
dir=${3:-/tmp/cvcr_viscous_lines_$nlign}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/cvcr_viscous_lines" "$nlign" "$dir"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
grep -E 'CPU time for|^      +[0-9]+ +[0-9.D+-]+ +[0-9.D+-]+$' "$dir/screen.txt" || true
