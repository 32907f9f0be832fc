#!/bin/sh
# Times module TACT on a generated strip of N FDQ6 joints: runs of 1 and
# INCREMENTS increments give the preparation with the first increment and
# the time of one further increment.
#
#   bench/tact_strip.sh BUILD N INCREMENTS [DIR]
#
# BUILD is a build tree (a Release one for timings), DIR the study directory
# (default /tmp/tact_strip_N; its contents are replaced).
set -eu
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
    echo "usage: $0 BUILD N INCREMENTS [DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
n=$2
incr=$3
dir=${4:-/tmp/tact_strip_${n}}
here=$(dirname "$0")
seconds() {
    sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$dir/time.txt" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = 60 * s + $i; print s }'
}
for k in 1 "$incr"; do
    rm -rf "$dir"
    mkdir -p "$dir"
    "$build/bench/tact_strip" "$n" "$k" "$dir"
    "$here/time_voran.sh" "$build" "$dir"
    eval "t$k=\$(seconds)"
done
eval "tn=\$t$incr"
awk -v t1="$t1" -v tn="$tn" -v n="$incr" 'BEGIN {
    printf "preparation and first increment %.2f s, one increment %.3f s\n", t1, (tn - t1) / (n - 1)
}'
rm -rf "$dir"
