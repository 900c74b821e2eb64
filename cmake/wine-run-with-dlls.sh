#!/usr/bin/env bash
# wine-run-with-dlls.sh DIR[:DIR...] PREFIX PROGRAM [ARGUMENT...]
# wine-run.sh with the Linux folders DIR on Wine's search path for DLLs:
# the program built against shared Qt finds Qt and the MinGW runtime there.
# Wine hands no QT_ variable to its programs unless it is named WINEQT_: so
# every QT_ variable here (the window tests' platform and scale) goes in
# under that name. The prefix itself is made without any of this
# (wine-prefix.sh).
set -euo pipefail
dirs=$1
shift
path=
IFS=: read -r -a folders <<<"$dirs"
for folder in "${folders[@]}"; do path+="${path:+;}Z:$folder"; done
export WINEPATH=$path
while IFS= read -r name; do
  export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_' || true)
exec "$(dirname "${BASH_SOURCE[0]}")/wine-run.sh" "$@"
