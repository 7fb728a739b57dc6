#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each briefly.
#   scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${CORVANE_FUZZ_SECONDS:-10}}
dir="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_FUZZ=ON -DCORVANE_BENCH=OFF >/dev/null
cmake --build "$dir" -j "${CORVANE_JOBS:-$(nproc)}" --target fuzz_all
mkdir -p "$dir/corpus"
for target in "$dir"/bin/fuzz_*; do
  name=$(basename "$target")
  mkdir -p "$dir/corpus/$name"
  echo "fuzz: $name for ${seconds}s"
  (cd "$dir" && "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
     "$dir/corpus/$name" 2>"$dir/$name.log") || { tail -50 "$dir/$name.log"; exit 1; }
done
echo "fuzz: all targets ran clean"
