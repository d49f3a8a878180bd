# What the bench scripts share; sourced, not run.

# A work folder of the script's own, removed on exit with the program it started ($pid). It goes
# on a tmpfs where there is one (TMPDIR still wins): the program's trace is written there and
# flushed on every line, and on a journaling file system each of those writes runs the journal's
# code in the program's own CPU time, which would be the bench's cost counted as the program's.
bench_work() {
  local base="${TMPDIR:-/tmp}"
  [ -z "${TMPDIR:-}" ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && [ -w /dev/shm ] && base=/dev/shm
  work="$(mktemp -d "$base/$1.XXXXXX")"
  pid=""
  trap bench_cleanup EXIT
}
bench_cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}

# The process of the X server that $DISPLAY names.
server_pid() {
  local n="${DISPLAY#*:}"
  n="${n%%.*}"
  if [ -r "/tmp/.X$n-lock" ]; then
    tr -d ' \n' <"/tmp/.X$n-lock"
    echo
  else
    pgrep -f "^(/[^ ]*/)?(Xvfb|Xorg|X) :$n( |\$)" | head -n 1
  fi
}
