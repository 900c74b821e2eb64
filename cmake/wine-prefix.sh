#!/usr/bin/env bash
# wine-prefix.sh PREFIX [ARCH [VERSION]]
# Makes sure that the Wine prefix PREFIX (of ARCH, win64 unless named; set to
# the Windows VERSION, such as winxp or win10, when named) can start a
# program, making it first when it is missing, left half made, or made by
# another Wine than the one installed now (another version, or before 32-bit
# Wine came or went), or for another ARCH or VERSION. Runs that start
# together wait for each other here; whoever waited finds the prefix made.
#
# With TARNWICK_WINE_TEMPLATES set to a folder, the prefix is a copy of a
# prefix of the same ARCH and VERSION kept there, made as above once: a copy
# takes seconds, wineboot half a minute of both cores.
#
# The prefix is made from nothing of the caller's environment but the search
# path for Linux programs and the home folder: a DLL search path (WINEPATH)
# or any other setting of a test would be read by wineboot too, and with
# 32-bit Wine installed, MinGW's DLL folder on WINEPATH breaks it.
set -euo pipefail
prefix=$(realpath -m "$1") # Wine takes only an absolute one
arch=${2:-win64}
version=${3:-}
limit=${TARNWICK_WINE_TIMEOUT:-600}

# wine_clean COMMAND...: COMMAND in the prefix, with nothing else set.
wine_clean() {
  env -i PATH="$PATH" HOME="${HOME:-/root}" WINEPREFIX="$prefix" WINEARCH="$arch" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d" \
    timeout --kill-after=10 "$limit" "$@"
}

# What the prefix was made by: the Wine version and the loaders installed
# beside each other (the 32-bit loader, when present, starts every program).
wine_identity() {
  echo "$arch ${version:-default}"
  wine --version 2>/dev/null
  local loader
  for loader in wine wine64 wineserver; do
    loader=$(command -v "$loader") || continue
    ls -lL --time-style=+%s "$loader"
  done
  ls -lL --time-style=+%s /usr/lib/wine /usr/lib/*/wine 2>/dev/null || true
}

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
identity=$(wine_identity)
if [ -f "$prefix/.tarnwick-made" ] && [ "$(cat "$prefix/.tarnwick-made")" = "$identity" ]; then
  exit 0
fi
rm -rf "$prefix"
templates=${TARNWICK_WINE_TEMPLATES:-}
if [ -n "$templates" ]; then
  template=$templates/$arch-${version:-default}
  TARNWICK_WINE_TEMPLATES= "${BASH_SOURCE[0]}" "$template" "$arch" "$version"
  rm -rf "$prefix.partial"
  cp -a "$template" "$prefix.partial"
  mv "$prefix.partial" "$prefix"
  exit 0
fi
set_version() {
  [ -z "$version" ] || { wine_clean wine winecfg -v "$version" && wine_clean wineserver --wait; }
}
{ wine_clean wineboot --init && wine_clean wineserver --wait && set_version &&
  wine_clean wine cmd /c exit 0 && wine_clean wineserver --wait; } \
  >"$prefix.log" 2>&1 || {
  echo "wine-prefix: could not make the Wine prefix $prefix:" >&2
  cat "$prefix.log" >&2
  exit 1
}
printf '%s\n' "$identity" >"$prefix/.tarnwick-made"
