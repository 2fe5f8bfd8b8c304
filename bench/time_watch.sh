#!/usr/bin/env bash
# How soon a watched instrument folder picks a new file up: zintra-calc
# --watch on an empty folder, then RUNS spectrum files written one after the
# other (each with bytes of its own, written whole as an instrument writes
# it), and for each the wall time from the end of its write to its line on
# standard output. Prints the median, the fastest and the slowest, in ms,
# and every run's figure. The figure is the settle interval (400 ms: the
# file must stay unchanged that long) plus the notification, the reading and
# the computation. (On a folder that sends no notifications, the scan every
# 2 s adds up to 2 s.)
#
#   bench/time_watch.sh [RUNS] [ZINTRA-CALC]      (11 runs, build/dev/tools/zintra-calc)
set -euo pipefail
runs=${1:-11}
program=${2:-build/dev/tools/zintra-calc}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/equipo" "$work/datos"
XDG_DATA_HOME="$work/datos" "$program" --watch "$work/equipo" >"$work/out" 2>"$work/err" &
pid=$!
sleep 1 # the watch is on

now_ms() { date +%s%3N; }
lines() { wc -l <"$work/out"; }
figures=()
for ((run = 1; run <= runs; ++run)); do
  before=$(lines)
  {
    echo "nm;Muestra $run"
    for ((nm = 380; nm <= 780; nm += 5)); do echo "$nm;0,$((100 + run))"; done
  } >"$work/muestra.tmp"
  cat "$work/muestra.tmp" >"$work/equipo/muestra$run.csv"
  written=$(now_ms)
  until [ "$(lines)" -gt "$before" ]; do
    sleep 0.005
    if [ $(($(now_ms) - written)) -gt 10000 ]; then
      echo "muestra$run.csv not reported within 10 s" >&2
      cat "$work/err" >&2
      exit 1
    fi
  done
  figures+=($(($(now_ms) - written)))
done
sorted=$(printf '%s\n' "${figures[@]}" | sort -n)
median=$(echo "$sorted" | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')
echo "new file reported after: median $median ms, fastest $(echo "$sorted" | head -1) ms," \
  "slowest $(echo "$sorted" | tail -1) ms ($runs runs: $(echo "$sorted" | tr '\n' ' '))"
