#!/bin/sh
# Runs module SUMO on a generated bar chain (a time response and a CQC
# combination, see bench/sumo_chain.cpp) and prints the wall time, the
# peak memory and the time of each SUMO module.
#
#   bench/sumo_chain.sh BUILD [BARS] [MODES] [STEPS] [CQC_MODES] [DIR]
#
# BUILD is a build tree (a Release one for timings: build/release); the
# defaults are 100000 bars, 20 modes over 2000 steps and a CQC of 50
# modes; DIR defaults to /tmp/sumo_chain (its contents are replaced).
set -eu
if [ $# -lt 1 ] || [ $# -gt 6 ]; then
    echo "usage: $0 BUILD [BARS] [MODES] [STEPS] [CQC_MODES] [DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
dir=${6:-/tmp/sumo_chain}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/sumo_chain" "${2:-100000}" "${3:-20}" "${4:-2000}" "${5:-50}" "$dir"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
