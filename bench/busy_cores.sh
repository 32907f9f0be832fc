#!/bin/sh
# Runs module LINE with the multifrontal solver on a generated cantilever of
# 20-node bricks while plain busy loops of this script keep some cores busy,
# and prints, for each count of busy loops, the wall time and factorisation
# time of one thread (OMP_NUM_THREADS=1), of the default run (no thread
# variable), of the default run with OPENBLAS_NUM_THREADS=15 and of every
# core (OMP_NUM_THREADS=nproc, the count a default run took before it left
# busy cores out), with their ratios to one thread.
#
#   bench/busy_cores.sh BUILD NX NY NZ [BUSY...]
#
# BUILD is a build tree (a Release one: build/release); BUSY the counts of
# busy loops (default 1 2; 0 is a quiet run).  NX = 100, NY = NZ = 10 give
# 138,600 equations.  The loops start before each configuration's run and
# are killed after it; each also ends by itself after LIMIT seconds
# (environment, default 900), so none outlives the script.  ROUNDS
# (environment, default 1) repeats every run.  The study directory is
# /tmp/busy_cores_NX_NY_NZ (its contents are replaced).
set -eu
if [ $# -lt 4 ]; then
    echo "usage: $0 BUILD NX NY NZ [BUSY...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
nx=$2 ny=$3 nz=$4
shift 4
[ $# -eq 0 ] && set -- 1 2
limit=${LIMIT:-900}
rounds=${ROUNDS:-1}
here=$(cd "$(dirname "$0")" && pwd)
cores=$(nproc)
dir=/tmp/busy_cores_${nx}_${ny}_${nz}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/line_cantilever" "$nx" "$ny" "$nz" mul "$dir" | head -1

loops=""
stop_loops() {
    for pid in $loops; do kill "$pid" 2>/dev/null || true; done
    for pid in $loops; do wait "$pid" 2>/dev/null || true; done
    loops=""
}
trap stop_loops EXIT
trap 'stop_loops; exit 130' INT TERM

# Seconds of an m:ss.ss or h:mm:ss wall time.
seconds() { echo "$1" | awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }'; }

# run LABEL VARIABLES...: one run with the variables set (none: the default)
# and the loops of the caller running; sets $wall.
run() {
    label=$1
    shift
    line=$(env -u OMP_NUM_THREADS -u OPENBLAS_NUM_THREADS "$@" "$here/time_voran.sh" "$build" "$dir")
    wall=$(seconds "$(echo "$line" | sed -n 's/.*wall \([0-9:.]*\),.*/\1/p')")
    fac=$(sed -n 's/.*CPU time for factorisation *: *\([0-9.]*\).*/\1/p' "$dir/screen.txt")
    printf '  %-28s wall %8.2f s  factorisation %8s s  (%s)\n' "$label" "$wall" "${fac:-?}" "$line"
}

for busy in "$@"; do
    r=1
    while [ "$r" -le "$rounds" ]; do
        echo "busy loops $busy, round $r:"
        i=0
        while [ "$i" -lt "$busy" ]; do
            timeout "$limit" sh -c 'while :; do :; done' &
            loops="$loops $!"
            i=$((i + 1))
        done
        sleep 1
        run "one thread" OMP_NUM_THREADS=1
        one=$wall
        printf '  before the default runs: %s\n' "$("$build/bench/default_threads")"
        run "default" env
        default=$wall
        run "default, OPENBLAS 15" OPENBLAS_NUM_THREADS=15
        blas=$wall
        run "every core ($cores)" OMP_NUM_THREADS="$cores"
        every=$wall
        stop_loops
        awk -v b="$busy" -v o="$one" -v d="$default" -v x="$blas" -v e="$every" 'BEGIN {
            printf "  busy %d: default / one thread %.2f, with OPENBLAS_NUM_THREADS=15 %.2f, every core %.2f\n",
                   b, d / o, x / o, e / o }'
        r=$((r + 1))
    done
done
