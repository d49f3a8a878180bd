#!/usr/bin/env bash
# The screen-cast backend's source lists come from the machine's apt configuration: one-line
# entries and deb822 stanzas alike, whatever archive, mirror or proxy they name.
# Usage: screencast-sources.sh path/to/build-screencast-backend
set -uo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

mkdir -p "$work/etc/parts"
cat >"$work/etc/sources.list" <<'LIST'
# a comment, and an entry switched off
#deb http://off.test/debian bookworm main
deb http://mirror.test/debian bookworm main contrib
deb-src http://mirror.test/debian bookworm main contrib
deb [signed-by=/usr/share/keyrings/test.gpg] http://signed.test/debian bookworm main
  deb http://proxy.test:3142/debian bookworm-updates main
LIST
echo "deb http://extra.test/apt stable main" >"$work/etc/parts/extra.list"
echo "deb http://ignored.test/apt stable main" >"$work/etc/parts/old.list.disabled"
cat >"$work/etc/parts/debian.sources" <<'LIST'
Types: deb
URIs: http://mirror.test/debian
Suites: bookworm bookworm-updates
Components: main

types: deb deb-src
URIs: http://both.test/debian
Suites: bookworm
Components: main
LIST
printf 'Dir::Etc::sourcelist "%s";\nDir::Etc::sourceparts "%s";\n' "$work/etc/sources.list" "$work/etc/parts" \
  >"$work/apt.conf"

APT_CONFIG="$work/apt.conf" "$script" --sources-into "$work/out"; rc=$?
check "--sources-into exits 0" '[ $rc -eq 0 ]'

cat >"$work/want.list" <<'LIST'
deb-src [signed-by=/usr/share/keyrings/test.gpg] http://signed.test/debian bookworm main
deb-src http://extra.test/apt stable main
deb-src http://mirror.test/debian bookworm main contrib
deb-src http://proxy.test:3142/debian bookworm-updates main
LIST
check "one-line entries as deb-src, each once, options kept, comments and other files left out" \
  'diff <(sort "$work/want.list") <(sort "$work/out/sources.list")'

cat >"$work/want.sources" <<'LIST'
Types: deb deb-src
URIs: http://mirror.test/debian
Suites: bookworm bookworm-updates
Components: main

types: deb deb-src
URIs: http://both.test/debian
Suites: bookworm
Components: main
LIST
check "deb822 stanzas get the source type once" 'diff "$work/want.sources" "$work/out/sources.list.d/debian.sources"'
check "only the deb822 files are copied" '[ "$(ls "$work/out/sources.list.d")" = debian.sources ]'

exit $fail
