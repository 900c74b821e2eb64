#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# Runs a console program of the Windows build under Wine, without a display,
# in the Wine prefix PREFIX, which wine-prefix.sh makes on first use. Exits
# with the program's status; a program still running after
# TARNWICK_WINE_TIMEOUT seconds (default 600) is stopped.
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
"$here/wine-prefix.sh" "$1"
WINEPREFIX=$(realpath -m "$1")
export WINEPREFIX
shift
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
exec timeout --kill-after=10 "${TARNWICK_WINE_TIMEOUT:-600}" wine "$@"
