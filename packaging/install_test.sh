#!/usr/bin/env bash
# install_test.sh BUILD_DIR PROGRAM_FOLDER
# Installs the build into fresh prefixes, one with a space in its path, and
# checks what a user gets there: the program in a folder of its own, where it
# keeps its work file; a desktop entry that validates and starts exactly that
# program; and the icon the entry names.
set -euo pipefail
build=$1
folder=$2
work=$(mktemp -d)
program_pid=
cleanup() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($prefix): $*" >&2
  exit 1
}

for name in plain "with space"; do
  prefix="$work/$name"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  program="$prefix/$folder/tarnwick"
  entry="$prefix/share/applications/tarnwick.desktop"

  [ -x "$program" ] || fail "no program at $program"
  [ -f "$entry" ] || fail "no desktop entry at $entry"
  findings=$(desktop-file-validate "$entry" 2>&1) || fail "invalid desktop entry: $findings"
  [ -z "$findings" ] || fail "desktop-file-validate: $findings"

  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  # %f: a file manager's "Open with" hands over the macro to start from.
  [ "$exec_line" = "\"$program\" %f" ] || fail "Exec=$exec_line does not start $program with a file"
  try_exec=$(sed -n 's/^TryExec=//p' "$entry")
  [ "$try_exec" = "$program" ] || fail "TryExec=$try_exec is not $program"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  for file in "scalable/apps/$icon.svg" "256x256/apps/$icon.png"; do
    [ -f "$prefix/share/icons/hicolor/$file" ] || fail "no icon $file"
  done

  # Started from elsewhere, the installed program opens its work file beside
  # itself at once, before anyone chooses anything.
  (cd "$work" && exec "$program") &
  program_pid=$!
  for _ in $(seq 600); do
    [ ! -e "$prefix/$folder/MySettings.dat" ] || break
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended at start"
    sleep 0.1
  done
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=
  [ -e "$prefix/$folder/MySettings.dat" ] || fail "no work file beside the program"
  [ ! -e "$work/MySettings.dat" ] || fail "the work file went into the current folder"
  leftover=$(ls -A "$prefix/$folder" | sort | tr '\n' ' ')
  [ "$leftover" = "MySettings.dat tarnwick " ] || fail "the program folder holds: $leftover"
done
echo "installed and checked in two prefixes"
