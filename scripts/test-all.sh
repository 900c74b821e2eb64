#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test.
# Each stage is a script in scripts/test.d, run in the order of its name.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
for stage in "$ROOT"/scripts/test.d/*.sh; do
  echo "=== $(basename "$stage")"
  source "$stage"
done
echo "=== every stage passed"
