#!/bin/sh
# Runs module LINE (or MODE) on a generated cube and prints its wall time and
# peak memory.
#
#   bench/line_cube.sh BUILD N PATH [DIR] [MODULE]
#
# BUILD is a build tree (a Release one for timings: build/release), N the
# elements per edge, PATH memory, blocks, mul, mulio or par (see
# bench/line_cube.cpp), DIR the study directory (default /tmp/line_cube_N_PATH;
# its contents are replaced), MODULE LINE (default) or MODE (the 10 lowest
# eigenpairs; its phase times are printed too).  N = 15, 21, 32 give about
# 1E4, 3E4, 1E5 equations; N = 46 about 3E5.
#
# On a machine shared with other jobs, the BLAS and OpenMP worker threads of
# the sparse paths spin while they wait and can slow MUL and PAR down many
# times: run those with OPENBLAS_NUM_THREADS=1 OMP_WAIT_POLICY=PASSIVE in the
# environment (or compare with and without).
set -eu
if [ $# -lt 3 ] || [ $# -gt 5 ]; then
    echo "usage: $0 BUILD N memory|blocks|mul|mulio|par [DIR] [LINE|MODE]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
n=$2
path=$3
module=${5:-LINE}
suffix=""
[ "$module" = MODE ] && suffix=_MODE
dir=${4:-/tmp/line_cube_${n}_${path}${suffix}}
share=$(cd "$(dirname "$0")/../share" && pwd)

rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/line_cube" "$n" "$path" "$dir" 0 "$module" | head -1
cd "$dir"
status=0
printf 'etude\ncalc\nE\n' | BRISEN="$share/" /usr/bin/time -v -o time.txt "$build/voran" >screen.txt 2>&1 ||
    status=$?
wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt)
peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
echo "exit $status, status file $(tr -d ' \n' <etude_calc.mesg), wall $wall, peak $((peak / 1024)) MB"
grep -E 'E-003 ' etude_calc.list | head -1
if [ "$module" = MODE ]; then
    grep -E 'CPU time for (K matrix|M matrix|K-VD|[0-9]+ iterations)' screen.txt || true
    grep -A12 'Number   Eigen' etude_calc.list | grep -E '^ +[0-9]+ ' | head -10 || true
fi
