#!/usr/bin/env bash
# The layer's include trees: a one-line file compiled with a part's own include directories
# must fail on an include the build refuses, and pass on one it allows.
# Usage: tests/IncludeTreesTest.sh COMPILER ROOM=DIR:DIR... ...
set -uo pipefail
compiler="$1"
shift
declare -A dirs
for pair in "$@"; do dirs["${pair%%=*}"]="${pair#*=}"; done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# verdict | room | include line
cases=(
  # The neutral interface sees no toolkit and no backend.
  'reject|interface|#include <qwidget.h>'
  'reject|interface|#include "platform/qt/WindowImpl.h"'
  # Each backend keeps to its own toolkit and meets another only through the seam.
  'reject|x11|#include <QImage>'
  'reject|qt|#include "platform/x11/XConnection.h"'
  'reject|portal|#include "platform/x11/PixelBuffer.h"'
  # What is allowed must stay allowed, or the rejections above prove nothing.
  'accept|interface|#include "platform/seam/ScreenSource.h"'
  'accept|x11|#include "platform/x11/DamageTracker.h"'
  'accept|qt|#include "platform/qt/Colours.h"'
  'accept|portal|#include "platform/seam/ScreenCast.h"'
)

failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r verdict room line <<<"$entry"
  flags=()
  IFS=':' read -ra list <<<"${dirs[$room]:-}"
  for d in "${list[@]}"; do [ -n "$d" ] && flags+=("-I$d"); done
  printf '%s\n' "$line" >"$work/probe.cpp"
  output="$("$compiler" -std=c++20 -fsyntax-only "${flags[@]}" "$work/probe.cpp" 2>&1)"
  status=$?
  case "$verdict" in
    reject) [[ $status -ne 0 && "$output" == *"No such file"* ]] ;;
    accept) [[ $status -eq 0 ]] ;;
  esac || {
    echo "FAIL: $verdict in $room: $line (exit $status)"
    printf '  %s\n' "$output" | head -5
    failed=1
  }
done
[ "$failed" -eq 0 ] && echo "include trees as expected"
exit "$failed"
