#!/usr/bin/env bash
# Renews docs/main-window.png: the main window with a few samples, under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZINTRA_BENCHMARKS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target zintra-screenshot
mkdir -p docs
xvfb-run -a -s "-screen 0 1024x768x24" build/release/tools/zintra-screenshot docs/main-window.png
echo "Wrote docs/main-window.png"
