#!/usr/bin/env bash
# Installs what is missing, builds once and runs every test.
#
# One build: ASan+UBSan at -O1 with line tables, unity batches, compiler cache.
# It runs every label under the sanitizers: unit, integration, gl, gui (on an
# Xvfb display this script starts), db (the test starts its own throw-away
# MariaDB server), net (local servers the tests start), fuzz (each fuzz
# target's corpus replayed) and bench (one iteration of each benchmark).
# At the end it prints how long each stage took.
#
# Run as root on a fresh machine (it installs packages); as a normal user run
# `sudo bash scripts/install.sh` once, then this script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CORVANE_JOBS:-$(nproc)}
build=${CORVANE_TEST_BUILD:-$root/build}

stage_names=()
stage_secs=()
stage_start=0
begin_stage() { stage_start=$(date +%s); echo "== $1"; stage_names+=("$1"); }
end_stage() { stage_secs+=($(($(date +%s) - stage_start))); }
# A stage that failed still gets its time.
close_open_stage() { [ ${#stage_secs[@]} -lt ${#stage_names[@]} ] && end_stage || true; }
report_stages() {
  echo "== stage times"
  local total=0
  for i in "${!stage_secs[@]}"; do
    printf '  %-28s %5ss\n' "${stage_names[$i]}" "${stage_secs[$i]}"
    total=$((total + stage_secs[$i]))
  done
  printf '  %-28s %5ss\n' "total" "$total"
}

xvfb_pid=""
cleanup() {
  local rc=$?
  close_open_stage
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  report_stages
  exit $rc
}
trap cleanup EXIT

begin_stage "install"
"$root/scripts/install.sh"
end_stage

begin_stage "build"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
  "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" -DCORVANE_SANITIZE=ON
[ -x /usr/bin/ccache ] && ccache --show-stats 2>/dev/null | grep -E 'Hits|Misses' | head -2 || true
end_stage

# A display for the windows' tests: a private Xvfb on the first free number.
begin_stage "display"
if command -v Xvfb >/dev/null; then
  for n in $(seq 90 130); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    # -noreset: without it the server resets whenever its last client
    # leaves and refuses the next test's connection meanwhile.
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    # Still running a moment later: the number was ours (a server started at
    # the same instant by someone else makes ours give up at once).
    sleep 0.5
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      export DISPLAY=":$n"; echo "display: Xvfb on :$n"; break
    fi
    xvfb_pid=""
  done
fi
[ -n "${DISPLAY:-}" ] || echo "display: none (gui tests skip)"
end_stage

# intercept_tls_get_addr=0: the sanitizer runtime of g++ 12 takes a
# thread's dynamic TLS block (libraries loaded with dlopen, Qt) for one of an
# old C library whenever the block happens to start 16 bytes into a page,
# reads a length from before it, and the leak check's tracer then crashes at
# the process's exit ("Tracer caught signal 11"), after every test passed.
# The dynamic linker's blocks are still scanned as reachable memory, so no
# leak goes unreported.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

begin_stage "tests (all labels)"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
end_stage
(cd "$build" && ctest -N | tail -1)
