#!/bin/sh
# Runs one increment of module MECR on a generated centre-cracked plate
# (its solve, fracture parameters, propagation, remeshing and renumbering)
# and prints the wall time, the peak memory and the step times of the
# screen: assembly, factorisation, fracture parameters, remeshing with
# renumbering.
#
#   bench/mecr_plate.sh BUILD COLUMNS ROWS
#
# BUILD is a build tree (a Release one for timings: build/release);
# COLUMNS = 100 and ROWS = 30 give about 1E5 degrees of freedom.  The study
# directory is /tmp/mecr_plate_COLUMNS_ROWS (its contents are replaced).
set -eu
if [ $# -ne 3 ]; then
    echo "usage: $0 BUILD COLUMNS ROWS" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
dir=/tmp/mecr_plate_$2_$3
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/mecr_plate" "$2" "$3" "$dir"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
grep -E "Temps CPU pour (l'assemblage|la triangularisation|le calcul des parametres|le remaillage)" -A1 \
    "$dir/screen.txt" | grep -v '^--$' || true
