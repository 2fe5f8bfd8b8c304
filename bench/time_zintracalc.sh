#!/usr/bin/env bash
# zintra-calc side by side: each program given runs RUNS times on the same
# input (a file of sample lines, such as bench_colour's million lines), its
# output thrown away. Prints, per program, the median of the CPU time
# (user + system: on a shared machine it moves far less than the wall
# time) and of the wall time, in seconds, and every run's CPU time. The
# runs alternate between the programs, so that a machine that slows down
# midway weighs on all of them alike.
#
#   bench/time_zintracalc.sh INPUT RUNS build/dev/tools/zintra-calc /path/to/other/zintra-calc
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "uso: $0 ENTRADA VECES PROGRAMA..." >&2
  exit 2
fi
input=$1 runs=$2
shift 2
declare -A cpu wall
TIMEFORMAT='%R %U %S'
for ((run = 0; run < runs; ++run)); do
  for program in "$@"; do
    # Refused lines make the program exit with 1: that is not a failure here.
    read -r real user system < <({ time "$program" "$input" >/dev/null 2>&1 || true; } 2>&1)
    cpu[$program]+="$(awk -v u="$user" -v s="$system" 'BEGIN {printf "%.3f", u + s}') "
    wall[$program]+="$real "
  done
done
median() {
  printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
for program in "$@"; do
  # shellcheck disable=SC2086
  echo "$program: CPU $(median ${cpu[$program]}) s, wall $(median ${wall[$program]}) s (median of $runs; CPU s: $(printf '%s\n' ${cpu[$program]} | sort -n | tr '\n' ' '))"
done
