#!/usr/bin/env bash
# Installs what is missing, then: checks the formatting; builds the whole
# suite under AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test that executes our code there; fuzzes every reader of outside bytes for
# a bounded time; builds the programs, their modules and the benchmarks in
# Release with warnings as errors and runs what the sanitizer pass left: the
# Debian package's build and install, and the two tests whose LibreOffice
# steps (reading the files we write) the sanitizer pass skipped (tests
# labelled outside). Ends with the count of both passes.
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
bash fuzz/run.sh "${ZINTRA_FUZZ_SECONDS:-20}"

echo "== build (Release): the programs, their modules, the benchmarks, the outside programs' tests"
# The package installs what zintra_outside_checks builds; nothing else of
# the suite is built here.
generator=()
[[ -f build/test/CMakeCache.txt ]] || generator=(-G Ninja) # as in sanitizers.sh
cmake -S . -B build/test "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DZINTRA_WERROR=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build/test -j"$(nproc)" --target zintra_outside_checks zintra_benchmarks

echo "== tests (Release): the outside programs"
ctest --test-dir build/test --output-on-failure -j"$(nproc)" -L outside | tee build/test/outside.log

# One closing count for both passes: a failed test stops the script before
# here, so every test counted passed.
count() { sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$1" | tail -n 1; }
echo "Tests: $(($(count "${ZINTRA_ASAN_BUILD:-build/asan}/sanitizers.log") + $(count build/test/outside.log))) passed, 0 failed"
