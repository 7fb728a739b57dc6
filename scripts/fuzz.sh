#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (every object instrumented) and runs
# each one for a while.  The test run only replays the checked-in corpora; this
# is the real fuzzing, for a developer to run for longer.
#   scripts/fuzz.sh [seconds-per-target] [target-name...]
# Each target's working corpus is build-fuzz/corpus/<target>, seeded from
# fuzz/corpus/<target> and the sample files the target names.  Inputs worth
# keeping (a crash, or a small input reaching new code) are copied into
# fuzz/corpus/<target>/ by hand.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${CORVANE_FUZZ_SECONDS:-60}}
shift || true
dir="$root/build-fuzz"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_FUZZ=ON -DCORVANE_BENCH=OFF >/dev/null
cmake --build "$dir" -j "${CORVANE_JOBS:-$(nproc)}" --target fuzz_all
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$dir"/bin/fuzz_*; do
    [ -x "$t" ] && [ -f "$t" ] && targets+=("$(basename "$t")")
  done
fi
summary=()
for name in "${targets[@]}"; do
  work="$dir/corpus/$name"
  mkdir -p "$work"
  while read -r seed; do
    [ -n "$seed" ] || continue
    if [ -d "$seed" ]; then cp -n "$seed"/* "$work"/ 2>/dev/null || true
    elif [ -f "$seed" ]; then cp -n "$seed" "$work"/; fi
  done < "$dir/bin/$name.seeds"
  echo "fuzz: $name for ${seconds}s"
  log="$dir/$name.log"
  if ! (cd "$dir" && "$dir/bin/$name" -max_total_time="$seconds" -rss_limit_mb=2048 \
          -timeout=10 -print_final_stats=1 "$work" >"$log" 2>&1); then
    tail -60 "$log"
    echo "fuzz: $name failed; the input is in $dir (crash-*, timeout-*, oom-*)" >&2
    exit 1
  fi
  edges=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | awk '{print $2}')
  summary+=("$name: ${edges:-?} edges, $(ls "$work" | wc -l) corpus inputs")
done
echo "fuzz: all targets ran clean"
printf '  %s\n' "${summary[@]}"
