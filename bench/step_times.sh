#!/bin/sh
# Times a transient module on a generated study: three runs of 0, 1 and
# STEPS steps of constant length give the set-up of the step matrices (done
# once) and the time of one step.
#
#   bench/step_times.sh STUDY BUILD N PATH STEPS [DIR]
#
# STUDY is the study writer: dtli_plate (module DTLI on a plate; PATH memory
# or blocks; N = 316 gives about 1E5 equations) or devo_block (module DEVO on
# a block of hardening concrete; PATH memory or mul; N = 182 gives about 1E5
# equations) or vova_pour (module VOVA on a slab of hardening concrete; PATH
# memory or mul; N = 160 gives about 1E5 equations) or alka_cube (module ALKA
# on a slab of swelling concrete; PATH memory or mul; N = 160 gives about 1E5
# equations). BUILD is a build tree
# (a Release one for timings), N the elements along each edge, DIR the study directory (default
# /tmp/STUDY_N_PATH; its contents are replaced). The split assumes every step
# costs the same: with iterations that vary from step to step (DEVO) the
# set-up figure is only a bound, the one-step run less the initial-state run.
set -eu
if [ $# -lt 5 ] || [ $# -gt 6 ]; then
    echo "usage: $0 dtli_plate|devo_block|vova_pour|alka_cube BUILD N PATH STEPS [DIR]" >&2
    exit 2
fi
study=$1
build=$(cd "$2" && pwd)
n=$3
path=$4
steps=$5
dir=${6:-/tmp/${study}_${n}_${path}}
here=$(dirname "$0")
seconds() {
    sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$dir/time.txt" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = 60 * s + $i; print s }'
}
for k in 0 1 "$steps"; do
    rm -rf "$dir"
    mkdir -p "$dir"
    "$build/bench/$study" "$n" "$path" "$k" "$dir"
    "$here/time_voran.sh" "$build" "$dir"
    eval "t$k=\$(seconds)"
done
eval "tn=\$t$steps"
awk -v t0="$t0" -v t1="$t1" -v tn="$tn" -v n="$steps" 'BEGIN {
    step = (tn - t1) / (n - 1)
    printf "set-up of the step matrices %.2f s, one step %.3f s\n", t1 - t0 - step, step
}'
