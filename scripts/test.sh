#!/usr/bin/env bash
# Installs what is missing, then: checks the formatting; builds and runs the
# whole suite under AddressSanitizer and UndefinedBehaviorSanitizer; fuzzes
# the result-file reader and the number conversions for a bounded time;
# builds everything with warnings as errors and runs every test. Ends with
# ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# An outside program a test needs (a PostgreSQL server, LibreOffice, argyll)
# must be there: its absence fails the test instead of skipping it.
export ZINTRA_REQUIRE_TOOLS=1

echo "== formatting"
bash scripts/check-format.sh

bash scripts/sanitizers.sh

echo "== fuzzing"
bash fuzz/run.sh "${ZINTRA_FUZZ_SECONDS:-30}"

echo "== build"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DZINTRA_WERROR=ON >/dev/null
cmake --build build/test -j"$(nproc)"

echo "== tests"
ctest --test-dir build/test --output-on-failure -j"$(nproc)"
