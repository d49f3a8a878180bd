#!/usr/bin/env bash
# scripts/check-includes against one-file source trees: each case puts a single include line
# into a single file and says whether the check must reject it. Includes the build's include
# trees refuse are tests/IncludeTreesTest.sh's.
# Usage: tests/IncludeRulesTest.sh [CHECKER]
set -uo pipefail
checker="${1:-$(dirname "$0")/../scripts/check-includes}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# verdict | file | include line
cases=(
  # The program code uses neither toolkit, in any spelling of the directive.
  'reject|app/MagnifierApp.cpp|#include <QApplication>'
  'reject|magnifier/MagnifierDlg.cpp|#  include <X11/Xlib.h>'
  'reject|imaging/ZoomPainter.cpp|#include <QtGui/QImage>'
  'reject|res/Dialogs.cpp|#include <qpa/qplatformnativeinterface.h>'
  'reject|dialogs/AboutDlg.cpp|#include <xcb/xcb.h>'
  # Each backend keeps to its own toolkit.
  'reject|platform/qt/Fonts.cpp|#include <X11/extensions/XShm.h>'
  'reject|platform/seam/Display.h|#include <X11/Xlib.h>'
  # Backends meet only through the seam, also by a relative path the include trees let by.
  'reject|platform/x11/Surfaces.cpp|#include "../qt/WindowImpl.h"'
  # The screen-cast backend has Qt's event loop and D-Bus, not its GUI.
  'reject|platform/portal/PipeWireStream.cpp|#include <QtGui/QImage>'
  'reject|platform/portal/PortalRequest.cpp|#include <QWidget>'
  'reject|platform/portal/PortalRequest.cpp|#include <X11/Xlib.h>'
  # Above the layer only its interface is seen: no backend, no seam.
  'reject|imaging/ScreenGrab.cpp|#include "platform/x11/PixelBuffer.h"'
  'reject|dialogs/LinkLabel.cpp|#include "platform/seam/GdiObjects.h"'
  'reject|magnifier/MagnifierDlg.cpp|#include "../platform/qt/Widgets.h"'
  # What is allowed must stay allowed.
  'accept|platform/qt/Widgets.cpp|#include <QtWidgets/QScrollBar>'
  'accept|platform/qt/NativeWindow.cpp|#include <qpa/qplatformnativeinterface.h>'
  'accept|platform/x11/Display.cpp|#include <X11/extensions/Xrandr.h>'
  'accept|platform/portal/ScreenCastPortal.cpp|#include <QDBusConnection>'
  'accept|platform/portal/PipeWireStream.cpp|#include <QSocketNotifier>'
  'accept|platform/qt/Wnd.cpp|#include "platform/seam/NativeWindow.h"'
  'accept|platform/x11/Surfaces.cpp|#include "platform/seam/GdiObjects.h"'
  'accept|platform/x11/Surfaces.cpp|#include "PixelBuffer.h"'
  'accept|magnifier/MagnifierDlg.cpp|#include "platform/Wnd.h"'
  'accept|app/MagnifierApp.cpp|// #include <QApplication> was here once'
  'accept|imaging/ZoomPainter.cpp|#include <queue>'
  # The test drivers and benchmarks use Qt, Xlib and the backends directly.
  'accept|tests/support/XSession.cpp|#include <X11/Xlib.h>'
  'accept|tests/AboutBoxTest.cpp|#include <QApplication>'
  'accept|bench/MagnifierBench.cpp|#include "platform/qt/WindowImpl.h"'
)

failed=0
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r verdict file line <<<"$entry"
  n=$((n + 1))
  tree="$work/$n"
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$line" >"$tree/$file"
  # A quoted include next to the file names a real neighbour.
  [[ "$line" == *'"PixelBuffer.h"'* ]] && : >"$tree/$(dirname "$file")/PixelBuffer.h"
  output="$("$checker" "$tree" 2>&1)"
  status=$?
  case "$verdict" in
    reject) [[ $status -eq 1 && "$output" == *"$file:1:"* ]] ;;
    accept) [[ $status -eq 0 ]] ;;
  esac || {
    echo "FAIL: $verdict $file: $line (exit $status)"
    printf '  %s\n' "$output"
    failed=1
  }
done
[ "$failed" -eq 0 ] && echo "all $n include cases as expected"
exit "$failed"
