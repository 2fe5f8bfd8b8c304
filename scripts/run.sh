#!/usr/bin/env bash
# Installs what is missing, builds the program in Release mode and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZINTRA_BENCHMARKS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target zintra
exec build/release/app/zintra "$@"
