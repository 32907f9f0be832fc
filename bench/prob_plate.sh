#!/bin/sh
# Times module PROB on a generated plate of 2 NX NY MBT6 with an FDQ6 on
# every inner side, pulled to the first crack through it and beyond: the
# whole run (wall time, exit status), the first increment after which the
# reaction of the top has fallen below 1 % of its largest value (the first
# through-crack), and up to that increment the factorisations,
# substitutions and CPU seconds.
#
#   bench/prob_plate.sh BUILD NX NY INCREMENTS [DIR [SOLVER]]
#
# BUILD is a build tree (a Release one for timings), DIR the study directory
# (default /tmp/prob_plate_NX_NY; its contents are replaced, then removed),
# SOLVER skyline (the default) or mul (the multifrontal solver).
set -eu
if [ $# -lt 4 ] || [ $# -gt 6 ]; then
    echo "usage: $0 BUILD NX NY INCREMENTS [DIR [SOLVER]]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
dir=${5:-/tmp/prob_plate_$2_$3}
solver=${6:-skyline}
here=$(dirname "$0")
rm -rf "$dir"
mkdir -p "$dir"
"$build/bench/prob_plate" "$2" "$3" "$4" "$dir" "$solver"
"$here/time_voran.sh" "$build" "$dir"
# The increment of the first through-crack: the first after the peak of
# the top's reaction where it has fallen below 1 % of that peak.
k=$(awk '{ r[NR] = $2; if ($2 > peak) { peak = $2; top = NR } }
         END { for (i = top + 1; i <= NR; i++) if (r[i] < 0.01 * peak) { print i; exit }; print 0 }' "$dir/top.txt")
if [ "$k" -eq 0 ]; then
    echo "no through-crack in $(wc -l <"$dir/top.txt") increments"
    k=$(wc -l <"$dir/top.txt")
else
    echo "first through-crack at increment $k"
fi
# Up to it: the factorisations and substitutions of the increments (one
# convergence summary each, the count after the colon, which a count of
# three digits joins to the dots) and their seconds on the screen.
awk -F: -v k="$k" '/Nombre d iterations de rigidite/ { if (++i <= k) f += $NF }
     /Nombre d iterations de force/ { if (++j <= k) s += $NF }
     END { printf "increments 1 to %d: factorisations %d, substitutions %d\n", k, f, s }' "$dir/etude_calc.list"
awk -v k="$k" '/Temps CPU pour l.increment/ { if ($5 + 0 <= k) t += $(NF - 1) }
     /Temps CPU pour calculs annexes/ { if (++a <= k) t += $(NF - 1) }
     END { printf "increments 1 to %d: %.1f s of CPU\n", k, t }' "$dir/screen.txt"
rm -rf "$dir"
