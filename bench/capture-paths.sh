#!/usr/bin/env bash
# A frame's screen copy on the X11 path (Xvfb) and on the screen-cast path (the headless
# Wayland desktop), one after the other, side by side: client CPU per frame at factor 4, the
# X server's CPU, and the portal path's frame cost and lag; then a still screen with auto update
# on, the whole desktop's CPU on each path (bench/still-desktop.sh) and their ratio.
# Usage: bench/capture-paths.sh [path/to/orbisk_capture_bench [path/to/orbisk]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bench="${1:-$root/build-bench/bench/orbisk_capture_bench}"
exe="${2:-$root/build-bench/orbisk}"
[ -x "$bench" ] || { echo "$0: $bench not found; build it first (make bench)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/capture-paths.XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$root/scripts/with-xvfb" -- "$bench" >"$work/x11.txt" 2>&1
"$root/scripts/with-xvfb" --wayland -- "$bench" >"$work/wayland.txt" 2>&1

# name -> "wall cpu server" of the median row
medians() {
  awk '/_median/ { split($1, n, "/"); v = "-"; for (i = 1; i <= NF; i++) if ($i ~ /^X_server_cpu_ms=/) { v = substr($i, 17) }
                   print n[1] "/" n[2] "/" n[3], $2, $4, v }' "$1"
}
printf '%-22s %14s %14s %14s %14s %10s\n' "Per frame, ms (median)" "X11 client CPU" "X11 server CPU" "portal client" "portal server" "portal/X11"
join <(medians "$work/x11.txt" | sort) <(medians "$work/wayland.txt" | sort) |
  awk '{ x = $3; xs = $4; p = $6; ps = $7; total = x + (xs == "-" ? 0 : xs);
         printf "%-22s %14.3f %14s %14.3f %14s %10.2f\n", $1, x, xs, p, ps, p / total }'
grep -E '^(stream|latency)' "$work/wayland.txt" || { echo "$0: the Wayland run measured nothing:" >&2; tail -n 20 "$work/wayland.txt" >&2; exit 1; }

"$root/scripts/with-xvfb" -- "$root/bench/still-desktop.sh" "$exe" >"$work/still-x11.txt" 2>&1
"$root/scripts/with-xvfb" --wayland -- "$root/bench/still-desktop.sh" "$exe" >"$work/still-wayland.txt" 2>&1
for path in x11 wayland; do sed -n "s/^still: /still, $path: /p" "$work/still-$path.txt"; done
awk '/together/ { for (i = 1; i <= NF; i++) if ($i == "together") v[FILENAME] = $(i + 1) }
     END { x = v[ARGV[1]]; w = v[ARGV[2]]; if (x > 0) printf "still, portal/X11 desktop CPU: %.2f\n", w / x }' \
  "$work/still-x11.txt" "$work/still-wayland.txt"
