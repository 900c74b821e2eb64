#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# Runs a console program of the Windows build under Wine, without a display,
# in the Wine prefix PREFIX, which wine-prefix.sh makes on first use. Exits
# with the program's status; a program still running after
# TARNWICK_WINE_TIMEOUT seconds (default 600) is stopped.
#
# With TARNWICK_WINE_WINDOWS=null the prefix makes its windows on Wine's
# null display driver: real windows of the system, in no X server, for
# tests that make and drive a window in their own process.
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
"$here/wine-prefix.sh" "$1"
WINEPREFIX=$(realpath -m "$1")
export WINEPREFIX
shift
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
if [ "${TARNWICK_WINE_WINDOWS:-}" = null ]; then
  # Once per prefix (a prefix made anew has no mark), one run at a time.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.tarnwick-null-display" ]; then
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
    wineserver -w
    touch "$WINEPREFIX/.tarnwick-null-display"
  fi
  flock -u 9
  exec 9>&-
fi
exec timeout --kill-after=10 "${TARNWICK_WINE_TIMEOUT:-600}" wine "$@"
