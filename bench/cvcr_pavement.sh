#!/bin/sh
# Runs module CVCR on a generated pavement strip (bench/cvcr_pavement.cpp)
# and prints its wall time, peak memory and the CPU reports of the
# assembly, the factorisation, the solutions and the residuals.
#
#   bench/cvcr_pavement.sh BUILD NX memory|mul [DIR]
#
# BUILD is a build tree (a Release one for timings: build/release), NX the
# cells along the direction of travel (141: about 1E5 equations), DIR the
# study directory (default /tmp/cvcr_pavement_NX_PATH; its contents are
# replaced).
set -eu
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
    echo "usage: $0 BUILD NX memory|mul [DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
dir=${4:-/tmp/cvcr_pavement_$2_$3}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/cvcr_pavement" "$2" "$3" "$dir"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
grep -E 'CPU time for' "$dir/screen.txt" || true
