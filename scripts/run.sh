#!/usr/bin/env bash
# Installs, builds and runs the main program on the bundled sample data.
# All per-user state goes below run-home/ in the checkout (CORVANE_HOME).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install.sh"
"$root/scripts/build.sh" "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DCORVANE_BENCH=OFF
export CORVANE_HOME=${CORVANE_HOME:-$root/run-home}

# A display that answers: the program opens the sample house in its windows.
display_reachable() {
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xdpyinfo >/dev/null 2>&1; then
    xdpyinfo >/dev/null 2>&1
    return
  fi
  # Without xdpyinfo: the socket of a local display.
  local number=${DISPLAY#*:}
  number=${number%%.*}
  [ -S "/tmp/.X11-unix/X$number" ]
}
if display_reachable; then
  exec "$root/build-release/bin/tekrin" "$root/data/samples/house.tkp"
fi

exec "$root/build-release/bin/tekrin" --demo "$root/data/samples"
