#!/bin/sh
# Runs module MPVF on a generated column of VBT6 triangles and prints its
# wall time, peak memory, the sub-steps and Newton iterations of the run and
# the mean time of one iteration (element terms, assembly, factorisation
# and solve), the initialisation left out.
#
#   bench/mpvf_column.sh BUILD W H [DIR] [STEPS]
#
# BUILD is a build tree (a Release one for timings: build/release); see
# bench/mpvf_column.cpp for W and H (W = 4, H = 5000: about 2.5E4
# vertices).  DIR defaults to /tmp/mpvf_column_W_H (its contents are
# replaced).
set -eu
if [ $# -lt 3 ] || [ $# -gt 5 ]; then
    echo "usage: $0 BUILD W H [DIR] [STEPS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
dir=${4:-/tmp/mpvf_column_$2_$3}
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/mpvf_column" "$2" "$3" "$dir" "${5:-10}"
"$(dirname "$0")/time_voran.sh" "$build" "$dir"
grep -E 'Temps CPU pour initialisations' "$dir/screen.txt" || true
steps=$(sed -n 's/.*Nombre total de sous-pas de temps .....: *//p' "$dir/screen.txt")
iterations=$(sed -n "s/.*Nombre total d'iterations .............: *//p" "$dir/screen.txt")
cpu=$(grep -E 'Temps CPU pour +[0-9]+ iterations' "$dir/screen.txt" | sed 's/.*:[[:space:]]*//' | awk '{ s += $1 } END { print s + 0 }')
echo "sub-steps $steps, iterations $iterations, CPU of the steps $cpu s" |
    awk -v i="$iterations" -v c="$cpu" '{ print; if (i > 0) printf "per Newton iteration %.3f s\n", c / i }'
