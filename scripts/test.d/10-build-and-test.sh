# The normal build: every test that ctest knows, window tests on Qt's offscreen
# platform and the end-to-end tests in their own X server.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cd "$ROOT"
cmake --preset dev
cmake --build --preset dev
ctest --preset dev
