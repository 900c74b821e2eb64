#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test.
# Each stage is a script in scripts/test.d, run in the order of its name, each
# in a shell of its own: any of them also runs alone
# (bash scripts/test.d/10-build-and-test.sh).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
for stage in "$ROOT"/scripts/test.d/*.sh; do
  echo "=== $(basename "$stage")"
  bash "$stage"
done
echo "=== every stage passed"
