#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, checks
# the formatting and runs every test. Ends with ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

echo "== formatting"
bash scripts/check-format.sh

echo "== build"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DZINTRA_WERROR=ON >/dev/null
cmake --build build/test -j"$(nproc)"

echo "== tests"
ctest --test-dir build/test --output-on-failure -j"$(nproc)"
