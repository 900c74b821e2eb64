#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. It builds in
# build-run/ (preset run), apart from every build that the tests use.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_packages "${BUILD_PACKAGES[@]}"
cd "$ROOT"
cmake --preset run
cmake --build --preset run
exec "$ROOT/build-run/app/tarnwick"
