#!/usr/bin/env bash
# usage: smoke_test.sh PROGRAM   (run under a display, e.g. xvfb-run)
# Two instances side by side each draw their home screen; the arguments reach
# the application (--verbose turns its debug lines on); SIGTERM ends both
# with status 0.
set -uo pipefail
program=$1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do echo "--- $log" >&2; cat "$log" >&2; done
  exit 1
}

export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/config
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory VORLIX_BENCH_MARK=1
unset VORLIX_LOG
# The program stays on this machine: the guard is on and every service
# address it is not given points at a closed loopback port.
eval "$(python3 "$(dirname "$0")/../tests/gui/loopback_env.py")" ||
  fail "no loopback settings"

start() {  # name arguments...
  local name=$1
  shift
  "$program" "$@" >"$work/$name.log" 2>&1 &
  pids+=($!)
}
start first --verbose
start second

wait_for() {  # file text seconds
  for _ in $(seq $(($3 * 10))); do
    grep -qF -- "$2" "$1" && return 0
    sleep 0.1
  done
  return 1
}
wait_for "$work/first.log" first-frame-drawn 30 || fail "first instance drew no home screen"
wait_for "$work/second.log" first-frame-drawn 30 || fail "second instance drew no home screen"

grep -qF "initController() -> appDataPath: $HOME/.VorlixClient" "$work/first.log" ||
  fail "--verbose did not reach the application"
if grep -qF "appDataPath" "$work/second.log"; then
  fail "debug lines without --verbose"
fi

if grep -qF "refused outside this machine" "$work"/*.log; then
  fail "the program tried to reach another machine"
fi

for pid in "${pids[@]}"; do kill -TERM "$pid"; done
for pid in "${pids[@]}"; do
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "instance $pid still runs after SIGTERM"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "instance $pid ended with status $status"
done
pids=()
echo "smoke OK"
