#!/bin/sh
# Runs the face loads of CHAR on a generated plate of COQ4 shells with a
# pressure on every face and prints the wall time and peak memory.
#
#   bench/char_face_loads.sh BUILD NX NY [DIR]
#
# BUILD is a build tree (a Release one for timings), NX and NY the cells
# across and along the strip (40 and 4160: 166,400 faces), DIR the study
# directory (default /tmp/char_face_loads_NX_NY; its contents are replaced).
set -eu
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
    echo "usage: $0 BUILD NX NY [DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
nx=$2
ny=$3
dir=${4:-/tmp/char_face_loads_${nx}_${ny}}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/char_face_loads" "$nx" "$ny" "$dir"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
