# What the bench scripts share; sourced, not run.

# A work folder of the script's own, removed on exit with the program it started ($pid).
bench_work() {
  work="$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")"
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
