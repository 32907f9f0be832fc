#!/bin/sh
# Runs module ZEZE (option SPC) on a generated deck and prints the wall
# time, the peak memory and the time of the spectral phase per frequency.
#
#   bench/zeze_deck.sh BUILD [ELEMENTS] [MODES] [FREQUENCIES] [DIR]
#
# BUILD is a build tree (a Release one for timings: build/release); the
# defaults are 200 PT2 beams, 20 modes and 2048 frequencies (see
# bench/zeze_deck.cpp); DIR defaults to /tmp/zeze_deck (its contents are
# replaced).
set -eu
if [ $# -lt 1 ] || [ $# -gt 5 ]; then
    echo "usage: $0 BUILD [ELEMENTS] [MODES] [FREQUENCIES] [DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
elements=${2:-200}
modes=${3:-20}
frequencies=${4:-2048}
dir=${5:-/tmp/zeze_deck}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/zeze_deck" "$elements" "$modes" "$frequencies" "$dir"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
seconds=$(sed -n 's/.*CPU time for spectral analysis[^0-9]*\([0-9.E+-]*\).*/\1/p' "$dir/screen.txt" | head -1)
echo "spectral phase: $seconds s, $(echo "$seconds $frequencies" | awk '{printf "%.3g", 1000 * $1 / $2}') ms per frequency"
