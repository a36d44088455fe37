#!/usr/bin/env bash
# Runs a command inside a private headless Weston session, as xvfb-run does for X11: its own
# runtime folder (0700) and socket, Qt on its Wayland platform. The compositor's log, with the
# Wayland protocol it saw, is at $VELMIO_WESTON_LOG while the command runs.
# Exits 77 (the test is skipped) when Weston is missing or cannot start here.
#   weston_run.sh COMMAND [ARGUMENTS...]
set -u

if ! command -v weston >/dev/null 2>&1; then
  echo "SKIP: weston is not installed (scripts/bootstrap installs it)"
  exit 77
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
socket="velmio-test-$$"
log="$runtime/weston.log"
weston_pid=
cleanup() {
  if [ -n "$weston_pid" ] && kill -0 "$weston_pid" 2>/dev/null; then
    kill "$weston_pid"
    for _ in $(seq 50); do kill -0 "$weston_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$weston_pid" 2>/dev/null
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT

# No GPU here: the pixman renderer draws in memory; no idle time-out locks the session.
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket="$socket" \
  --use-pixman --width=1280 --height=800 --idle-time=0 --no-config \
  --logger-scopes=log,proto --log="$log" >/dev/null 2>&1 &
weston_pid=$!

# The socket exists once the compositor accepts clients: wait for it, at most 15 s.
for _ in $(seq 150); do
  [ -S "$runtime/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "SKIP: weston did not start here:"
  tail -n 20 "$log" 2>/dev/null
  exit 77
fi

XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  VELMIO_WESTON_LOG="$log" "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "weston's last words:"
  grep -v '^\[.*\] *\[\(proto\|wayland\)' "$log" | tail -n 20
fi
exit "$status"
