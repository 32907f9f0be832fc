#!/bin/sh
# Runs voran in a study directory already written (etude_calc.data and
# DEDIVA) and prints its exit status, the status file, the wall time and the
# peak memory; the screen goes to DIR/screen.txt.  THREADS, when given,
# goes to OMP_NUM_THREADS; "default" runs without it (the program's own
# count).
#
#   bench/time_voran.sh BUILD DIR [THREADS]
set -eu
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 BUILD DIR [THREADS]" >&2
    exit 2
fi
if [ $# -eq 3 ]; then
    if [ "$3" = default ]; then
        unset OMP_NUM_THREADS
    else
        OMP_NUM_THREADS=$3
        export OMP_NUM_THREADS
    fi
fi
build=$(cd "$1" && pwd)
share=$(cd "$(dirname "$0")/../share" && pwd)
cd "$2"
status=0
printf 'etude\ncalc\nE\n' | BRISEN="$share/" /usr/bin/time -v -o time.txt "$build/voran" >screen.txt 2>&1 ||
    status=$?
wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt)
peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
echo "exit $status, status file $(tr -d ' \n' <etude_calc.mesg), wall $wall, peak $((peak / 1024)) MB"
