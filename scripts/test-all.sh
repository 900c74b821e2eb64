#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test.
# Each stage is a script in scripts/test.d, run in the order of its name, each
# in a shell of its own: any of them also runs alone
# (bash scripts/test.d/10-build-and-test.sh).
#
# clang-tidy (50-clang-tidy.sh) only reads the builds: it runs beside the
# stages after the first, at the lowest priority, on what the cores have
# left while the others wait for their X servers, Wine and the fuzzers' end;
# its output follows theirs. The builds it reads are configured before.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
TIDY=50-clang-tidy.sh
tidy=
tidy_log=$ROOT/build/clang-tidy.log
# A stage that fails ends the run: clang-tidy with it.
trap '[ -z "$tidy" ] || kill -- -"$tidy" 2>/dev/null || true' EXIT

for stage in "$ROOT"/scripts/test.d/*.sh; do
  [ "$(basename "$stage")" != "$TIDY" ] || continue
  echo "=== $(basename "$stage")"
  bash "$stage"
  if [ -z "$tidy" ]; then
    bash "$ROOT/scripts/test.d/$TIDY" configure
    set -m  # clang-tidy in a process group of its own, ended as one
    nice -n 19 bash "$ROOT/scripts/test.d/$TIDY" beside >"$tidy_log" 2>&1 &
    tidy=$!
    set +m
  fi
done
echo "=== $TIDY"
status=0
wait "$tidy" || status=$?
tidy=
cat "$tidy_log"
[ "$status" -eq 0 ] || exit "$status"
echo "=== every stage passed"
