#!/bin/sh
# Runs module LINE on a generated cube and prints its wall time and peak
# memory.
#
#   bench/line_cube.sh BUILD [diffusion] N PATH [DIR]
#
# BUILD is a build tree (a Release one for timings: build/release), N the
# elements per edge, PATH memory, blocks, mul, mulio or par (see
# bench/line_cube.cpp), DIR the study directory (default /tmp/line_cube_N_PATH;
# its contents are replaced).  N = 15, 21, 32 give about 1E4, 3E4, 1E5
# equations; N = 46 about 3E5.  With "diffusion" the cube is one of DTH8
# conduction elements (one unknown per node): N = 47 gives about 1E5
# equations.
#
# On a machine shared with other jobs, the BLAS and OpenMP worker threads of
# the sparse paths spin while they wait and can slow MUL and PAR down many
# times: run those with OPENBLAS_NUM_THREADS=1 OMP_WAIT_POLICY=PASSIVE in the
# environment (or compare with and without).
set -eu
kind=
if [ $# -ge 2 ] && [ "$2" = diffusion ]; then
    kind=diffusion
    build=$1
    shift 2
    set -- "$build" "$@"
fi
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
    echo "usage: $0 BUILD [diffusion] N memory|blocks|mul|mulio|par [DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
n=$2
path=$3
dir=${4:-/tmp/line_cube_${kind:+${kind}_}${n}_${path}}
share=$(cd "$(dirname "$0")/../share" && pwd)

rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/line_cube" $kind "$n" "$path" "$dir" | head -2
cd "$dir"
status=0
printf 'etude\ncalc\nE\n' | BRISEN="$share/" /usr/bin/time -v -o time.txt "$build/voran" >screen.txt 2>&1 ||
    status=$?
wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt)
peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
echo "exit $status, status file $(tr -d ' \n' <etude_calc.mesg), wall $wall, peak $((peak / 1024)) MB"
if [ -n "$kind" ]; then
    grep -A9 'POTENTIALS AT NODES' etude_calc.list | tail -1
else
    grep -E 'E-003 ' etude_calc.list | head -1
fi
