#!/usr/bin/env bash
# Builds every fuzz target (fuzz/fuzz_<name>.cpp) for libFuzzer with clang 14
# in build/fuzz and runs each for a bounded time (as many side by side as
# there are cores), starting from its corpus
# fuzz/corpus/<name>/ (and the tokens of fuzz/fuzz_<name>.dict, if any).
#
#   fuzz/run.sh [SECONDS]      (default 60 seconds per target)
#
# New inputs go to a scratch corpus in the build folder, never into the repo.
# A finding (crash, sanitizer report, broken check, hang, memory blow-up)
# fails the script; its input is copied into fuzz/corpus/<name>/ as
# regression-<hash>, so that the ordinary test suite, which replays every
# corpus, fails on it too until the fault is fixed. Commit it with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${ZINTRA_FUZZ_BUILD:-build/fuzz}
case $build in /*) ;; *) build=$PWD/$build ;; esac

names=()
for source in fuzz/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  names+=("$name")
done

echo "== fuzz build ($build): ${names[*]}"
# Line tables only (-gline-tables-only): a finding keeps its file and line,
# and the build takes much less time than with full debug data.
generator=()
[[ -f $build/CMakeCache.txt ]] || generator=(-G Ninja) # as in scripts/sanitizers.sh
CXX=${ZINTRA_FUZZ_CXX:-clang++-14} cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DZINTRA_FUZZ=ON -DZINTRA_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"${ZINTRA_JOBS:-$(nproc)}" --target "${names[@]}"

# Leaks inside the libraries we read files through (fuzz/lsan-suppressions.txt).
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# One target's run; its result goes to its log and, on a finding, to its
# corpus.
fuzz_one() {
  local name=$1
  local corpus=fuzz/corpus/${name#fuzz_}
  local scratch=$build/fuzz/scratch/$name
  local findings=$build/fuzz/findings/$name
  local log=$build/fuzz/$name.log
  rm -rf "$findings"
  mkdir -p "$corpus" "$scratch" "$findings"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$findings/")
  if [[ -f fuzz/$name.dict ]]; then options+=(-dict="fuzz/$name.dict"); fi
  "$build/fuzz/$name" "${options[@]}" "$scratch" "$corpus" >"$log" 2>&1
}

# The targets run side by side, as many at once as there are cores, each for
# its full time.
jobs=${ZINTRA_JOBS:-$(nproc)}
declare -A running=()
status=0
finish() {
  local name=$1 pid=$2
  local corpus=fuzz/corpus/${name#fuzz_}
  local findings=$build/fuzz/findings/$name
  local log=$build/fuzz/$name.log
  echo "== $name: $seconds s from $corpus"
  if wait "$pid"; then
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  else
    status=1
    tail -n 40 "$log"
    for finding in "$findings"/*; do
      [[ -f $finding ]] || continue
      kept=$corpus/regression-$(sha1sum "$finding" | cut -c1-16)
      cp "$finding" "$kept"
      echo "FINDING in $name: $(basename "$finding"), kept as $kept"
    done
  fi
}
order=()
for name in "${names[@]}"; do
  if ((${#order[@]} >= jobs)); then
    finish "${order[0]}" "${running[${order[0]}]}"
    order=("${order[@]:1}")
  fi
  fuzz_one "$name" &
  running[$name]=$!
  order+=("$name")
done
for name in "${order[@]}"; do
  finish "$name" "${running[$name]}"
done

if ((status != 0)); then
  echo "Fuzzing found faults: see above."
fi
exit "$status"
