#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# Runs a console program of the Windows build under Wine, without a display,
# in the Wine prefix PREFIX, which is made on first use. Exits with the
# program's status; a program still running after TARNWICK_WINE_TIMEOUT
# seconds (default 600) is stopped.
set -euo pipefail
WINEPREFIX=$(realpath -m "$1")  # Wine takes only an absolute one
export WINEPREFIX
shift
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
limit=${TARNWICK_WINE_TIMEOUT:-600}

mkdir -p "$(dirname "$WINEPREFIX")"
# Tests may start together: one of them makes the prefix, the others wait.
(
  flock 9
  if [ ! -f "$WINEPREFIX/.tarnwick-made" ]; then
    # Without the program's DLL folders: where 32-bit Wine is installed too,
    # making the prefix fails with the MinGW runtime DLLs on WINEPATH.
    env -u WINEPATH timeout --kill-after=10 "$limit" wineboot --init >"$WINEPREFIX.log" 2>&1 || {
      echo "wine-run: could not make the Wine prefix $WINEPREFIX:" >&2
      cat "$WINEPREFIX.log" >&2
      exit 1
    }
    touch "$WINEPREFIX/.tarnwick-made"
  fi
) 9>"$WINEPREFIX.lock"

exec timeout --kill-after=10 "$limit" wine "$@"
