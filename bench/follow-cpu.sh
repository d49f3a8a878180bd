#!/usr/bin/env bash
# CPU that following the pointer costs: the magnifier with a 1280x960 client area at factor 4
# and auto update on, while the pointer moves at 50 Hz for 10 s. Prints CPU seconds per second
# of the magnifier, of the X server, and of both.
# Usage: scripts/with-xvfb -- bench/follow-cpu.sh [path/to/orbisk [path/to/orbisk_pointer]]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
exe="${1:-$root/build/orbisk}"
driver="${2:-$root/build-bench/bench/orbisk_pointer}"
seconds=10
hz=50
width=1280
height=960
factor=4

for f in "$exe" "$driver"; do
  [ -x "$f" ] || { echo "$0: $f not found; build it first (make bench)" >&2; exit 2; }
done
[ -n "${DISPLAY:-}" ] || { echo "$0: no DISPLAY; run it under scripts/with-xvfb" >&2; exit 2; }

source "$root/bench/bench-lib.sh"
bench_work follow-cpu

# A fresh settings store holding only what this measurement needs.
name="$(basename "$exe")"
name="${name%.*}"
mkdir -p "$work/config/Tamarholt"
printf '[Settings]\nAutoUpdate=1\nMagnify=%d\n' "$factor" >"$work/config/Tamarholt/$name.ini"

# The trace costs a few short writes a frame; it shows how many frames were really painted.
XDG_CONFIG_HOME="$work/config" ORBISK_TRACE="$work/trace" "$exe" >"$work/orbisk.log" 2>&1 &
pid=$!

xpid="$(server_pid)"
[ -n "$xpid" ] || { echo "$0: no X server process found for $DISPLAY" >&2; exit 1; }

"$driver" fit "$width" "$height" || { echo "$0: the window could not be sized" >&2; cat "$work/orbisk.log" >&2; exit 1; }
sleep 1  # let the resize's own repaints pass

# utime + stime of a process, all threads, in clock ticks. The name field may hold spaces, so
# fields are counted from the closing parenthesis.
ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
puts() { grep -c '^put ' "$work/trace" || true; }

hz_ticks="$(getconf CLK_TCK)"
c0="$(ticks "$pid")"; x0="$(ticks "$xpid")"; p0="$(puts)"; t0="$(date +%s.%N)"
moves="$("$driver" sweep "$seconds" "$hz")"
c1="$(ticks "$pid")"; x1="$(ticks "$xpid")"; p1="$(puts)"; t1="$(date +%s.%N)"
kill -0 "$pid" 2>/dev/null || { echo "$0: $exe ended during the measurement" >&2; cat "$work/orbisk.log" >&2; exit 1; }

awk -v c="$((c1 - c0))" -v x="$((x1 - x0))" -v hz="$hz_ticks" -v t0="$t0" -v t1="$t1" \
    -v frames="$((p1 - p0))" -v moves="$moves" -v w="$width" -v h="$height" -v m="$factor" 'BEGIN {
  wall = t1 - t0
  printf "following the pointer, %dx%d at x%d with auto update, %.1f s, %d pointer moves, %.1f frames/s\n",
         w, h, m, wall, moves, frames / wall
  printf "  orbisk     %.3f CPU s/s\n", c / hz / wall
  printf "  X server   %.3f CPU s/s\n", x / hz / wall
  printf "  together   %.3f CPU s/s\n", (c + x) / hz / wall
}'
