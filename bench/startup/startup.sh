#!/usr/bin/env bash
# Start-up time and peak memory of the program beside a minimal Qt Widgets
# program, from launch until the event loop is idle with the main window
# shown (both quit there when ZINTRA_QUIT_WHEN_IDLE=1), first on the offscreen
# platform and then on an X server under xvfb-run.
#
#   bench/startup/startup.sh [RUNS]      (default 40 runs of each, per platform)
#
# Prints both medians, their ratio and each program's peak resident memory,
# and exits with 1 when the program misses a goal: start-up within 1.3 times
# the minimal program's under X (1.5 offscreen), peak memory below 40 MB. Builds in build/startup
# (Release, as the program is shipped), or in $ZINTRA_STARTUP_BUILD.
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${1:-40}
max_ratio_x=1.3
# Offscreen nothing waits for a display, so what the program does beyond the
# minimal one weighs more.
max_ratio_offscreen=1.5
max_peak_mb=40
build=${ZINTRA_STARTUP_BUILD:-build/startup}
case $build in /*) ;; *) build=$PWD/$build ;; esac

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZINTRA_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j"${ZINTRA_JOBS:-2}" --target zintra zintra-startup-minimal zintra-startup-timer >/dev/null

program=$build/app/zintra
baseline=$build/bench/startup/zintra-startup-minimal
timer=$build/bench/startup/zintra-startup-timer

export ZINTRA_QUIT_WHEN_IDLE=1
status=0

echo "== offscreen platform"
QT_QPA_PLATFORM=offscreen "$timer" "$runs" "$program" "$baseline" "$max_ratio_offscreen" "$max_peak_mb" || status=1

# One X server for all the runs: its own start-up is not the programs'. With
# a window manager (openbox, Debian package openbox, when installed) as a
# desktop has one: a maximized window then waits for it to place the window.
if command -v openbox >/dev/null; then
  echo "== X server (xvfb-run) with openbox"
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" sh -c \
    'openbox & wm=$!; sleep 0.5; "$@"; s=$?; kill $wm; exit $s' sh \
    "$timer" "$runs" "$program" "$baseline" "$max_ratio_x" "$max_peak_mb" || status=1
else
  echo "== X server (xvfb-run), no window manager (apt-get install openbox for one)"
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$timer" "$runs" "$program" "$baseline" "$max_ratio_x" "$max_peak_mb" || status=1
fi

exit "$status"
