#!/usr/bin/env bash
# install_test.sh BUILD_DIR PROGRAM_FOLDER
# Installs the build into fresh prefixes, one with a space in its path, with
# the tightest umask, and checks what a user gets there: the program in a
# folder of its own, where it keeps its work file; a desktop entry that
# validates and starts exactly that program, in an updated desktop database,
# that every user may read and that takes no file type from the program a
# desktop opens .bas files with; the icon the entry names; and that the
# manual's commands remove what was installed.
set -euo pipefail
build=$1
folder=$2
manual=$(dirname "${BASH_SOURCE[0]}")/../docs/manual.md
work=$(mktemp -d)
chmod 755 "$work" # for the check as another user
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
  (umask 077 && cmake --install "$build" --prefix "$prefix" >/dev/null)
  # (The database stays for what other entries the folder may hold.)
  installed=$(cd "$prefix" && find . -type f -o -type l | grep -v '/mimeinfo\.cache$')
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
  # The icon by its full path: a link to the entry from elsewhere shows it.
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ "$icon" = "$prefix/share/icons/hicolor/scalable/apps/tarnwick.svg" ] ||
    fail "Icon=$icon is not the installed icon"
  for file in "$icon" "$prefix/share/icons/hicolor/256x256/apps/tarnwick.png"; do
    [ -f "$file" ] || fail "no icon $file"
  done
  [ -f "$prefix/share/applications/mimeinfo.cache" ] || fail "the desktop database was not updated"
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- test -x "$program" -a -r "$entry" -a -r "$icon" ||
      fail "another user cannot start the program from the menu"
  fi

  # Whatever desktop opens a .bas file (xdg-mime takes the first entry it
  # finds for the type, reading the prefix's folder first) opens it still.
  home="$work/home"
  mkdir -p "$home"
  xdg_mime() {
    local data_dirs=$1
    shift
    env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CONFIG_DIRS="$home/.config"\
      XDG_DATA_HOME="$home/.local/share" XDG_DATA_DIRS="$data_dirs" xdg-mime "$@"
  }
  printf 'Sub Main\r\nEnd Sub\r\n' >"$work/macro.bas"
  type=$(xdg_mime /usr/share query filetype "$work/macro.bas")
  before=$(xdg_mime /usr/share query default "$type")
  after=$(xdg_mime "$prefix/share:/usr/share" query default "$type")
  [ "$after" = "$before" ] || fail "the program for $type, ${before:-none}, became $after"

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

  # The manual's removal, for this prefix: what the run made stays, and the
  # database.
  removal=$(sed -n '/^    prefix=\/usr\/local$/,/^$/p' "$manual" | sed 's/^    //; 1d')
  [ -n "$removal" ] || fail "no removal in $manual"
  prefix="$prefix" bash -c "$removal" >/dev/null 2>&1 || true
  for file in $installed; do
    [ ! -e "$prefix/$file" ] || fail "the manual's removal left $file"
  done
  left=$(cd "$prefix" && find . -type f -o -type l | sort | tr '\n' ' ')
  [ "$left" = "./share/applications/mimeinfo.cache ./$folder/MySettings.dat " ] ||
    fail "after the manual's removal the prefix holds: $left"
done
echo "installed and checked in two prefixes"
