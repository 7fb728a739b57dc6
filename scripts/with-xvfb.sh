#!/usr/bin/env bash
# Runs a command with a virtual X display: starts Xvfb on a free display
# number, runs the command with DISPLAY set, and stops Xvfb afterwards,
# also when the command fails.  The command's exit code is the script's.
#   scripts/with-xvfb.sh ctest --test-dir build -L gui
set -uo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 <command> [arguments...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "$0: Xvfb is not installed (package xvfb)" >&2
  exit 2
fi

# A display number nobody holds: no lock file and no socket.
display=""
for n in $(seq 90 190); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    display=$n
    break
  fi
done
if [ -z "$display" ]; then
  echo "$0: no free display number between 90 and 190" >&2
  exit 2
fi

log=$(mktemp "${TMPDIR:-/tmp}/xvfb.XXXXXX")
# A session of its own: a signal to the caller's process group (timeout,
# Ctrl+C) reaches the command, not the server it still talks to.
setsid Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$log" 2>&1 &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -f "$log"
}
trap cleanup EXIT

# Wait until the server takes connections (its socket appears).
for _ in $(seq 1 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "$0: Xvfb did not start:" >&2
    cat "$log" >&2
    exit 2
  fi
  sleep 0.05
done

# The command runs in the background so that a signal to this script is
# passed on to it; the server stops once the command has ended.
DISPLAY=":$display" "$@" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' INT TERM
status=0
while :; do
  wait "$child"
  status=$?
  kill -0 "$child" 2>/dev/null || break
done
exit "$status"
