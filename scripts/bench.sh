#!/usr/bin/env bash
# Builds the benchmarks optimised (-O2, no sanitizers) and runs every one of
# them, printing their figures.  Not part of the test run, which only smoke-runs
# each benchmark once.
#   scripts/bench.sh [benchmark-filter-regex]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-bench"
"$root/scripts/install.sh"
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DCORVANE_SANITIZE=OFF -DCORVANE_BENCH=ON
filter=${1:-.}
for b in "$dir"/bin/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  args=()
  # The round trips' figures are read against each other (how they grow with
  # the building), so each is the median of three requests, not one request
  # that a busy moment of the machine can lengthen.
  [ "$(basename "$b")" = polling_bench ] &&
    args=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true)
  (cd "$dir" && "$b" --benchmark_filter="$filter" "${args[@]}")
done
