#!/usr/bin/env bash
# The Debian package and a `make install` tree, as a packager and a desktop see them: the
# validators pass, every file is where the menu, the icon theme and man look for it, and the
# packaged binary, unpacked into a temporary root, starts on the test display.
# Usage: check-package.sh <build dir> <version> <app id>
set -uo pipefail
build="$1"
version="$2"
id="$3"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

sizes="16 22 24 32 48 64 128 256"
expected_files() {  # the files an installation holds, under prefix $1
  local p="$1"
  echo "$p/bin/orbisk"
  echo "$p/libexec/orbisk/orbisk"
  echo "$p/share/applications/$id.desktop"
  echo "$p/share/metainfo/$id.metainfo.xml"
  echo "$p/share/man/man1/orbisk.1.gz"
  echo "$p/share/doc/orbisk/README.md"
  echo "$p/share/doc/orbisk/copyright"
  echo "$p/share/doc/orbisk/changelog.gz"
  echo "$p/share/icons/hicolor/scalable/apps/$id.svg"
  for s in $sizes; do echo "$p/share/icons/hicolor/${s}x${s}/apps/$id.png"; done
}

# --- the package
(cd "$build" && cpack -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; bad "cpack failed"; exit 1; }
deb="$(ls "$work"/pkg/*.deb 2>/dev/null | head -1)"
[ -f "$deb" ] || { bad "no .deb written"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orbisk ] || bad "package name: $(field Package)"
[ "$(field Version)" = "$version" ] || bad "package version $(field Version), not $version"
[ -n "$(field Section)" ] || bad "no Section"
[[ "$(field Maintainer)" == *@* ]] || bad "Maintainer without an address: $(field Maintainer)"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 2 ] || bad "no long description"
for lib in libqt6widgets6 libx11-6 libxext6 libc6; do
  [[ ", $(field Depends)," == *", $lib"[\ ,]* ]] || bad "Depends lacks $lib: $(field Depends)"
done

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$work/files"
expected_files /usr | sort >"$work/expected"
diff -u "$work/expected" "$work/files" >"$work/files.diff" || { cat "$work/files.diff"; bad "package contents"; }

errors="$(lintian "$deb" 2>/dev/null | grep '^E:')"
[ -z "$errors" ] || bad "lintian errors:
$errors"

# --- the unpacked files
root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/$id.desktop"
desktop-file-validate "$desktop" >"$work/dfv" 2>&1 || { cat "$work/dfv"; bad "desktop-file-validate"; }
grep -q "error:" "$work/dfv" && bad "desktop entry errors: $(cat "$work/dfv")"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = orbisk ] || bad "Exec=$(entry Exec)"
[ "$(entry Icon)" = "$id" ] || bad "Icon=$(entry Icon)"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/as" 2>&1 ||
  { cat "$work/as"; bad "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" || bad "metainfo release is not $version"
grep -q "<launchable type=\"desktop-id\">$id.desktop<" "$root/usr/share/metainfo/$id.metainfo.xml" ||
  bad "metainfo does not launch $id.desktop"
warnings="$(man --warnings -l "$root/usr/share/man/man1/orbisk.1.gz" 2>&1 >/dev/null)"
[ -z "$warnings" ] || bad "man warnings: $warnings"
for s in $sizes; do
  png="$root/usr/share/icons/hicolor/${s}x${s}/apps/$id.png"
  file "$png" | grep -q "PNG image data, $s x $s," || bad "icon ${s}x${s} is $(file -b "$png")"
done

# --- the packaged binary on the display, with settings of its own
"$root/usr/bin/orbisk" --version | grep -qx "Orbisk $version" || bad "packaged --version"
if [ -n "${DISPLAY:-}" ]; then
  XDG_CONFIG_HOME="$work/config" "$root/usr/bin/orbisk" &
  pid=$!
  deadline=$((SECONDS + 20))
  until xprop -name "Orbisk $version - x1" WM_CLASS >"$work/class" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { bad "the packaged binary exited"; break; }
    [ $SECONDS -lt $deadline ] || { bad "no window from the packaged binary"; break; }
    sleep 0.1
  done
  class="$(sed -n 's/.*= "[^"]*", "\([^"]*\)"$/\1/p' "$work/class")"
  [ "$class" = "$(entry StartupWMClass)" ] || bad "WM_CLASS class '$class', desktop entry says '$(entry StartupWMClass)'"
fi

# --- make install into a prefix of one's own
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; bad "cmake --install"; }
(cd "$work/prefix" && find . -type f | sed 's|^\./|/|' | sort) >"$work/installed"
expected_files "" | sort >"$work/expected-prefix"
diff -u "$work/expected-prefix" "$work/installed" || bad "installed files under a prefix"

exit $fail
