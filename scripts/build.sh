#!/usr/bin/env bash
# Configures and builds one build folder.
#   scripts/build.sh [build-dir] [extra cmake args...]
# The compiler cache (ccache) is keyed relative to the checkout, so a clone in
# another folder of the same machine uses what earlier builds left there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
jobs=${CORVANE_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
