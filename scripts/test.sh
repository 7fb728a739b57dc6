#!/usr/bin/env bash
# Installs, builds and runs every test: the normal build (all labels, then a
# smoke run of each benchmark), then an ASan+UBSan build running the unit tests,
# then each libFuzzer target for a few seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CORVANE_JOBS:-$(nproc)}
"$root/scripts/install.sh"

echo "== build"
# Tests need optimised code, not debug information: -O1 without -g keeps
# the build short (asserts stay on).
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1
echo "== tests"
(cd "$root/build" && ctest --output-on-failure -j "$jobs" -LE bench)
echo "== benchmark smoke runs"
(cd "$root/build" && ctest --output-on-failure -j "$jobs" -L bench)

echo "== sanitizer build"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DCORVANE_SANITIZE=ON -DCORVANE_BENCH=OFF
echo "== unit tests under ASan+UBSan"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" -L unit)

echo "== fuzz targets, briefly"
"$root/scripts/fuzz.sh" "${CORVANE_FUZZ_SECONDS:-10}"
