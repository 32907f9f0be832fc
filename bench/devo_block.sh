#!/bin/sh
# Times module DEVO on a generated block of hardening concrete: three runs
# of 0, 1 and STEPS steps of constant length give the assembly and
# factorisation of the step matrix (done once) and the time of one step
# (one product, then per iteration the heat source and one substitution).
#
#   bench/devo_block.sh BUILD N memory|mul STEPS [DIR]
#
# BUILD is a build tree (a Release one for timings), N the elements along
# each edge (N = 182: about 1E5 equations), DIR the study directory
# (default /tmp/devo_block_N_PATH; its contents are replaced).
set -eu
if [ $# -lt 4 ] || [ $# -gt 5 ]; then
    echo "usage: $0 BUILD N memory|mul STEPS [DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
n=$2
path=$3
steps=$4
dir=${5:-/tmp/devo_block_${n}_${path}}
here=$(dirname "$0")
seconds() {
    sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$dir/time.txt" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = 60 * s + $i; print s }'
}
for k in 0 1 "$steps"; do
    rm -rf "$dir"
    mkdir -p "$dir"
    "$build/bench/devo_block" "$n" "$path" "$k" "$dir"
    "$here/time_voran.sh" "$build" "$dir"
    eval "t$k=\$(seconds)"
done
eval "tn=\$t$steps"
awk -v t0="$t0" -v t1="$t1" -v tn="$tn" -v n="$steps" 'BEGIN {
    step = (tn - t1) / (n - 1)
    printf "assembly and factorisation %.2f s, one step %.3f s\n", t1 - t0 - step, step
}'
