#!/usr/bin/env bash
# The live scene from outside, so that builds of the program from different times run side by
# side in one run: a window at the screen's left edge whose content changes every 40 ms, the
# pointer moved every 20 ms beside it, the magnifier at the right edge with auto update on at
# factor 4. Each repetition runs, at each size and in a turning order, the scene alone, the floor
# in it (the part shown read, enlarged and put by the scene's own client on each move, told where
# the pointer is), the floor-client (the same transfer by a process of its own on its own 20 ms
# timer, asking where the pointer is: the least any magnifier does) and each program. A case's
# cost is the CPU of its client, the X server and the scene's client, less what the scene alone costs in the same time, over the scene's 20 ms ticks and over the frames
# the case drew (a program may rightly skip a tick in which nothing it shows changed).
# Usage: scripts/with-xvfb --size 1920x1080 -- bench/live-cpu.sh [-r REPS] [-s SECONDS] NAME=ORBISK...
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BENCH_BIN:-$root/build-bench/bench}"
reps=5
seconds=8
warm=2  # past the first lap of the pools and caches
factor=4
sizes=(640x480 1280x960)
while getopts "r:s:" o; do
  case "$o" in
    r) reps="$OPTARG" ;;
    s) seconds="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-r REPS] [-s SECONDS] NAME=path/to/orbisk..." >&2; exit 2; }
for f in "$bin/orbisk_live_scene" "$bin/orbisk_floor_client" "$bin/orbisk_pointer"; do
  [ -x "$f" ] || { echo "$0: $f not found; build it first (make bench)" >&2; exit 2; }
done
[ -n "${DISPLAY:-}" ] || { echo "$0: no DISPLAY; run it under scripts/with-xvfb" >&2; exit 2; }

names=(scene floor floor-client)
first="${1%%=*}"
declare -A exe
for arg in "$@"; do
  name="${arg%%=*}"
  exe[$name]="${arg#*=}"
  [ -x "${exe[$name]}" ] || { echo "$0: ${exe[$name]} not found" >&2; exit 2; }
  names+=("$name")
done

source "$root/bench/bench-lib.sh"
bench_work live-cpu

xpid="$(server_pid)"
[ -n "$xpid" ] || { echo "$0: no X server process found for $DISPLAY" >&2; exit 1; }

# CPU nanoseconds of a process, all its threads; 0 for none. Printed as a float with no
# decimals: some awks clamp %d to 2^31 - 1, which the X server passes after 2.1 s of CPU.
cpu_ns() {
  [ -n "$1" ] || { echo 0; return; }
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'
}
puts() { grep -c "^put $1 $2\$" "$work/trace" 2>/dev/null || true; }
# Times a process, all its threads, went to sleep waiting: its wakeups. 0 for none.
wakeups() {
  [ -n "$1" ] || { echo 0; return; }
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { printf "%.0f\n", s }'
}

# One case at one size: prints "cpu_ns wall_ns frames wakeups" (wakeups of its own process).
measure() {
  local name="$1" w="$2" h="$3" log="$work/orbisk.log" scene_pid c0 x0 s0 f0 t0 c1 x1 s1 f1 t1
  pid=""
  # This runs in a subshell, whose exit the script's own cleanup does not see.
  trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null' EXIT
  if [ "$name" = floor-client ]; then
    log="$work/floor-client.out"
    # It ends by itself, past the scene's end: a second before the scene starts, two after.
    "$bin/orbisk_floor_client" "$w" "$h" "$factor" $((warm + seconds + 4)) >"$log" 2>&1 &
    pid=$!
    sleep 1
  elif [ "$name" != scene ] && [ "$name" != floor ]; then
    local base
    base="$(basename "${exe[$name]}")"
    rm -rf "$work/config" "$work/trace"
    mkdir -p "$work/config/Tamarholt"
    printf '[Settings]\nAutoUpdate=1\nMagnify=%d\n' "$factor" >"$work/config/Tamarholt/${base%.*}.ini"
    XDG_CONFIG_HOME="$work/config" ORBISK_TRACE="$work/trace" "${exe[$name]}" >"$log" 2>&1 &
    pid=$!
    "$bin/orbisk_pointer" fit "$w" "$h" right >/dev/null || { echo "$0: $name: the window could not be sized" >&2; exit 1; }
    sleep 1
  fi
  local floor_args=()
  [ "$name" = floor ] && floor_args=("$w" "$h" "$factor")
  "$bin/orbisk_live_scene" $((warm + seconds + 1)) "${floor_args[@]}" >"$work/scene.out" &
  scene_pid=$!
  sleep "$warm"
  c0="$(cpu_ns "$pid")"; x0="$(cpu_ns "$xpid")"; s0="$(cpu_ns "$scene_pid")"; f0="$(puts "$w" "$h")"; t0="$(date +%s%N)"
  k0="$(wakeups "$pid")"
  sleep "$seconds"
  c1="$(cpu_ns "$pid")"; x1="$(cpu_ns "$xpid")"; s1="$(cpu_ns "$scene_pid")"; f1="$(puts "$w" "$h")"; t1="$(date +%s%N)"
  k1="$(wakeups "$pid")"
  if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
    echo "$0: $name ended during the measurement" >&2
    cat "$log" >&2
    exit 1
  fi
  wait "$scene_pid"
  if [ "$name" = floor-client ]; then
    wait "$pid" || { echo "$0: floor-client failed:" >&2; cat "$log" >&2; exit 1; }
    pid=""
    # It transfers once a tick; fewer means the pointer left the screen.
    [ "$(cat "$log")" -eq $(((warm + seconds + 4) * 50)) ] ||
      { echo "$0: floor-client missed ticks: $(cat "$log")" >&2; exit 1; }
  elif [ -n "$pid" ]; then
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
  fi
  local frames=$((f1 - f0))
  # Both floors transfer once every 20 ms: the scene's on each move, the client on each tick.
  [ "$name" = floor ] || [ "$name" = floor-client ] && frames=$(((t1 - t0) / 20000000))
  [ "$name" = scene ] && frames=0
  echo "$((c1 - c0 + x1 - x0 + s1 - s0)) $((t1 - t0)) $frames $((k1 - k0))"
}

results="$work/results"
: >"$results"
for ((r = 0; r < reps; r++)); do
  for size in "${sizes[@]}"; do
    w="${size%x*}"; h="${size#*x}"
    # The order turns each repetition, so that no case always follows the same one.
    count=${#names[@]}
    for ((i = 0; i < count; i++)); do
      name="${names[$(((i + r) % count))]}"
      # Taken apart from the echo, so that a failed measurement ends the script.
      line="$(measure "$name" "$w" "$h")"
      echo "$r $size $name $line" >>"$results"
      echo "rep $((r + 1))/$reps $size $name: $(tail -n 1 "$results" | cut -d' ' -f4-)" >&2
    done
  done
done

# Per repetition: the scene alone's CPU a second taken off each case's; then ms of CPU a 20 ms
# tick of the scene (what following it costs, whatever a program skips) and a frame drawn; each
# case against each floor and against the first program named, repetition by repetition.
awk -v first="$first" -v list="${names[*]}" '
function median(a, n,   i, j, t) {
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
function summary(a, n,   i, lo, hi, b) {
  for (i = 1; i <= n; i++) b[i] = a[i]
  lo = hi = b[1]
  for (i = 2; i <= n; i++) { if (b[i] < lo) lo = b[i]; if (b[i] > hi) hi = b[i] }
  return sprintf("%.3f (%.3f-%.3f)", median(b, n), lo, hi)
}
function own(r, size, c) { return cpu[r, size, c] - cpu[r, size, "scene"] / wall[r, size, "scene"] * wall[r, size, c] }
function tick(r, size, c) { return own(r, size, c) / (wall[r, size, c] / 20e6) / 1e6 }
{ cpu[$1, $2, $3] = $4; wall[$1, $2, $3] = $5; frames[$1, $2, $3] = $6; wakes[$1, $2, $3] = $7; sizes[$2] = 1
  if ($1 + 1 > reps) reps = $1 + 1 }
END {
  n = split(list, names, " ")
  printf "live scene, factor 4, %d repetitions; CPU of client + X server + scene, less the scene alone;\n", reps
  printf "medians (ranges); ratios taken repetition by repetition\n"
  printf "%-9s %-12s %-22s %-22s %-22s %-22s %-24s %-22s %s\n", "size", "case", "ms a tick", "ms a frame drawn",
         "frames/s", "tick/floor tick", "tick/floor-client tick", "tick/" first " tick", "frame/" first " frame"
  for (size in sizes) for (k = 2; k <= n; k++) {
    c = names[k]
    for (r = 0; r < reps; r++) {
      f = frames[r, size, c]; fp = frames[r, size, first]
      t[r + 1] = tick(r, size, c)
      fr[r + 1] = f ? own(r, size, c) / f / 1e6 : 0
      rate[r + 1] = f * 1e9 / wall[r, size, c]
      vf[r + 1] = tick(r, size, "floor") > 0 ? t[r + 1] / tick(r, size, "floor") : 0
      vc[r + 1] = tick(r, size, "floor-client") > 0 ? t[r + 1] / tick(r, size, "floor-client") : 0
      vp[r + 1] = tick(r, size, first) > 0 ? t[r + 1] / tick(r, size, first) : 0
      vpf[r + 1] = f && fp && own(r, size, first) > 0 ? (own(r, size, c) / f) / (own(r, size, first) / fp) : 0
    }
    printf "%-9s %-12s %-22s %-22s %-22s %-22s %-24s %-22s %s\n", size, c, summary(t, reps), summary(fr, reps),
           summary(rate, reps), summary(vf, reps), summary(vc, reps), summary(vp, reps), summary(vpf, reps)
  }
  for (size in sizes) {
    for (r = 0; r < reps; r++) sc[r + 1] = cpu[r, size, "scene"] / wall[r, size, "scene"]
    printf "%-9s scene alone: %s CPU-s/s\n", size, summary(sc, reps)
  }
  # Past the scene and the floor, which run in the scene client and wake with it.
  for (size in sizes) for (k = 3; k <= n; k++) {
    c = names[k]
    for (r = 0; r < reps; r++) wk[r + 1] = wakes[r, size, c] / (wall[r, size, c] / 20e6)
    printf "%-9s %-12s wakeups a tick: %s\n", size, c, summary(wk, reps)
  }
}' "$results"
