#!/usr/bin/env bash
# --help and --version answer without any display; everything else still needs one.
# Usage: command-line.sh path/to/orbisk version
set -uo pipefail
exe="$1"
version="$2"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

out="$(env -u DISPLAY "$exe" --version)"; rc=$?
check "--version exits 0" '[ $rc -eq 0 ]'
check "--version prints the name and version, one line" '[ "$out" = "Orbisk $version" ]'

out="$(env -u DISPLAY "$exe" --help)"; rc=$?
check "--help exits 0" '[ $rc -eq 0 ]'
for word in "Usage: orbisk" "orbisk.ini" "arrow keys" "wheel" "F5" "orbisk(1)"; do
  check "--help mentions '$word'" 'grep -qF -- "$word" <<<"$out"'
done

# A Qt option or a stray argument is not a question: with no display it still ends with 1.
env -u DISPLAY "$exe" -style fusion >/dev/null 2>&1; rc=$?
check "other arguments keep needing a display" '[ $rc -eq 1 ]'

exit $fail
