#!/usr/bin/env bash
# Builds the whole program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build/asan and runs every test there. Any
# sanitizer report ends its test with a failure, so the script fails.
#
# Leaks are reported too (detect_leaks=1): Qt frees what the program's
# windows, dialogs, fonts and printers take once the objects are destroyed,
# so no suppression is needed, and a leak of ours fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${ZINTRA_ASAN_BUILD:-build/asan}
jobs=${ZINTRA_JOBS:-$(nproc)}

echo "== sanitizer build ($build)"
# -O1 and line tables only (-g1): the sanitizers' reports keep their file
# and line, and the build takes much less time than with full debug data.
# Ninja for a new build folder (it schedules the compilers better than make);
# a folder made earlier keeps its generator.
generator=()
[[ -f $build/CMakeCache.txt ]] || generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DZINTRA_SANITIZE=ON -DZINTRA_WERROR=ON -DZINTRA_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs"

echo "== tests under the sanitizers"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# Every test that runs our code runs here. What only checks outside programs
# at length is left to the release pass of scripts/test.sh (label outside):
# the Debian package's build and install (label packaging) does not run
# here, and LibreOffice's reading of the files our code has just written is
# skipped from that point on (tests/externalprogram.h). The output is kept
# in sanitizers.log in the build folder.
ZINTRA_LATER_PROGRAMS=soffice ctest --test-dir "$build" --output-on-failure -j"$jobs" -LE packaging \
  | tee "$build/sanitizers.log"
