#!/usr/bin/env bash
# What a still screen costs with auto update on: the magnifier's reads and puts in 5 s, and CPU
# seconds a second of the program and of the desktop around it (the X server on X11; on the
# Wayland bed the compositor, XWayland, the portal, its backend, PipeWire and WirePlumber).
# Usage: scripts/with-xvfb [--wayland] -- bench/still-desktop.sh [path/to/orbisk]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
exe="${1:-$root/build/orbisk}"
seconds=5
[ -x "$exe" ] || { echo "$0: $exe not found; build it first" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "$0: no DISPLAY; run it under scripts/with-xvfb" >&2; exit 2; }

source "$root/bench/bench-lib.sh"
bench_work still-desktop

mkdir -p "$work/config/Tamarholt"
printf '[Settings]\nAutoUpdate=1\n' >"$work/config/Tamarholt/orbisk.ini"
XDG_CONFIG_HOME="$work/config" ORBISK_TRACE="$work/trace" "$exe" >"$work/orbisk.log" 2>&1 &
pid=$!

desktop_pids() {
  if [ -n "${ORBISK_BED_CONTROL:-}" ]; then
    "$ORBISK_BED_CONTROL" pids
    return
  fi
  server_pid
}

# The pointer in the top-left corner and the window away from it, so that the area captured
# holds neither the window nor anything that moves.
python3 - <<'PY'
import ctypes
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
x.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
x.XWarpPointer(d, 0, x.XDefaultRootWindow(d), 0, 0, 0, 0, 100, 100)
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
x.XCloseDisplay(d)
PY
for _ in $(seq 100); do grep -q '^put ' "$work/trace" 2>/dev/null && break; sleep 0.1; done
[ -n "${SWAYSOCK:-}" ] && swaymsg '[title="^Orbisk"] move absolute position 900 700' >/dev/null
sleep 2  # the window's first paints and the compositor's answer to them

ticks() {
  local p total=0
  for p in "$@"; do
    [ -r "/proc/$p/stat" ] && total=$((total + $(sed 's/^.*) //' "/proc/$p/stat" | awk '{ print $12 + $13 }')))
  done
  echo "$total"
}
count() { grep -c "^$1 " "$work/trace" || true; }
read -r -a desk <<<"$(desktop_pids | tr '\n' ' ')"
hz="$(getconf CLK_TCK)"
c0="$(ticks "$pid")"; d0="$(ticks "${desk[@]}")"; r0="$(count read)"; p0="$(count put)"; k0="$(count kept)"; t0="$(date +%s.%N)"
sleep "$seconds"
c1="$(ticks "$pid")"; d1="$(ticks "${desk[@]}")"; r1="$(count read)"; p1="$(count put)"; k1="$(count kept)"; t1="$(date +%s.%N)"
kill -0 "$pid" 2>/dev/null || { echo "$0: $exe ended during the measurement" >&2; cat "$work/orbisk.log" >&2; exit 1; }

awk -v c="$((c1 - c0))" -v d="$((d1 - d0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v n="${#desk[@]}" \
    -v r="$((r1 - r0))" -v p="$((p1 - p0))" -v k="$((k1 - k0))" 'BEGIN {
  wall = t1 - t0
  printf "still: %d reads, %d puts, %d kept in %.1f s\n", r, p, k, wall
  printf "still: orbisk %.3f, desktop (%d processes) %.3f, together %.3f CPU s/s\n", c / hz / wall, n, d / hz / wall, (c + d) / hz / wall
}'
