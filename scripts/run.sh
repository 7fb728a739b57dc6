#!/usr/bin/env bash
# Installs, builds and runs the main program on the bundled sample data.
# All per-user state goes below run-home/ in the checkout (CORVANE_HOME).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install.sh"
"$root/scripts/build.sh" "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DCORVANE_BENCH=OFF
export CORVANE_HOME=${CORVANE_HOME:-$root/run-home}
exec "$root/build-release/bin/tekrin" --demo "$root/data/samples"
