#!/usr/bin/env bash
# The whole desktop's CPU while the magnifier runs with auto update on and nothing moves: on the
# X11 path (the program, Xvfb and its window manager) and on the Wayland beds (the program, the
# compositor, XWayland, the portal and its backend, PipeWire and WirePlumber), one after the
# other in the same run, each with the desktop's own idle CPU before the program starts.
# Prints CPU seconds per second, and each Wayland desktop's total against the X11 path's.
# Usage: [STILL_SECONDS=S] bench/desktop-still-cpu.sh [path/to/orbisk [DESKTOP...]]   (DESKTOP: gnome, sway)
# shellcheck disable=SC2317  # cleanup runs from a trap
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="${1:-$root/build/orbisk}"
shift || true
desktops=("$@")
[ ${#desktops[@]} -gt 0 ] || desktops=(gnome sway)
seconds="${STILL_SECONDS:-5}"
[ -x "$exe" ] || { echo "$0: $exe not found; build it first (make build)" >&2; exit 2; }

# Inside a bed: measure and print one line "label idle program desktop".
if [ -n "${ORBISK_STILL_INSIDE:-}" ]; then
  work="$(mktemp -d "${TMPDIR:-/tmp}/still-cpu.XXXXXX")"
  pid=""
  cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
  }
  trap cleanup EXIT
  # The bed is every process under its runner: the nearest ancestor that is one.
  bed="$$"
  while :; do
    bed="$(awk '{ print $4 }' "/proc/$bed/stat")"
    [ "$bed" -gt 1 ] || { echo "$0: not inside a bed" >&2; exit 2; }
    [ "$(cat "/proc/$bed/comm")" != dbus-run-sessio ] || break
    tr '\0' ' ' <"/proc/$bed/cmdline" | grep -q '^[^ ]*bash [^ ]*scripts/with-xvfb ' && break
  done
  descendants() {
    local queue=("$1") p c
    while [ ${#queue[@]} -gt 0 ]; do
      p="${queue[0]}"; queue=("${queue[@]:1}")
      for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do echo "$c"; queue+=("$c"); done
    done
  }
  # "pid ticks": utime + stime of every process of the bed but this script's own; the name field
  # may hold spaces, so fields are counted from the closing parenthesis.
  # sway's XWayland leaves the tree (wlroots forks it off); its display number is this bed's own.
  server() { pgrep -f "^(/[^ ]*/)?Xwayland $DISPLAY( |\$)"; }
  sample() {
    local p stat
    for p in $({ descendants "$bed"; server || true; } | sort -un); do
      if [ "$p" = "$$" ] || [ "$p" = "$BASHPID" ]; then continue; fi
      stat="$(cat "/proc/$p/stat" 2>/dev/null)" || continue
      echo "${stat##*) }" | awk -v p="$p" '{ print p, $12 + $13 }'
    done
  }
  # CPU s/s over the interval: everything, and the program's part.
  measure() {
    local before after
    before="$(sample)"; local t0; t0="$(date +%s.%N)"
    sleep "$seconds"
    after="$(sample)"; local t1; t1="$(date +%s.%N)"
    awk -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" -v prog="${pid:-none}" '
      BEGIN { wall = t1 - t0 }
      NR == FNR { b[$1] = $2; next }
      ($1 in b) { d = $2 - b[$1]; all += d; if ($1 == prog) mine += d }
      END { printf "%.3f %.3f\n", all / hz / wall, mine / hz / wall }' <(echo "$before") <(echo "$after")
  }
  idle="$(measure | awk '{ print $1 }')"
  mkdir -p "$work/config/Tamarholt"
  printf '[Settings]\nAutoUpdate=1\nMagnify=4\n' >"$work/config/Tamarholt/orbisk.ini"
  [ -z "${ORBISK_TEST_RESTORE_TOKEN:-}" ] ||
    printf '[ScreenCast]\nRestoreToken=%s\n' "$ORBISK_TEST_RESTORE_TOKEN" >>"$work/config/Tamarholt/orbisk.ini"
  XDG_CONFIG_HOME="$work/config" "$exe" >"$work/orbisk.log" 2>&1 &
  pid=$!
  deadline=$((SECONDS + 20))
  # grep reads to the end: with pipefail, -q would fail the pipe when xwininfo is cut short.
  until xwininfo -root -tree 2>/dev/null | grep '"Orbisk ' >/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "$0: no window" >&2; cat "$work/orbisk.log" >&2; exit 1
    fi
    sleep 0.1
  done
  sleep 2  # the start's own repaints pass
  read -r all mine < <(measure)
  kill -0 "$pid" 2>/dev/null || { echo "$0: $exe ended during the measurement" >&2; exit 1; }
  echo "$ORBISK_STILL_INSIDE $idle $mine $all"
  exit 0
fi

run() {
  local label="$1"; shift
  ORBISK_STILL_INSIDE="$label" "$root/scripts/with-xvfb" "$@" -- "$0" "$exe" 2>/dev/null | tail -n 1
}
results=("$(run x11)")
for d in "${desktops[@]}"; do
  case "$d" in
    gnome) results+=("$(run gnome --gnome)") ;;
    sway) results+=("$(run sway --wayland)") ;;
    *) echo "$0: unknown desktop '$d' (gnome, sway)" >&2; exit 2 ;;
  esac
done
printf 'Still screen, auto update on, %s s each: CPU s/s\n' "$seconds"
# The target: a Wayland desktop at most twice the X11 path. At 5 s a clock tick is 0.002 CPU s/s,
# so small figures want STILL_SECONDS=20.
printf '%-8s %10s %10s %10s %10s\n' desktop "idle" "program" "together" "vs X11"
printf '%s\n' "${results[@]}" | awk '
  NF == 4 { if (!x) x = $4; r = x > 0 ? $4 / x : 0
            printf "%-8s %10.3f %10.3f %10.3f %10.2f%s\n", $1, $2, $3, $4, r, (r > 2 ? "  over 2x" : "") }
  NF != 4 { print "(no measurement: " $0 ")" }'
