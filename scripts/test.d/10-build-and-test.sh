# The normal build: every test that ctest knows, window tests on Qt's offscreen
# platform and the end-to-end tests in their own X server.
(
  cd "$ROOT"
  cmake --preset dev
  cmake --build --preset dev -j "$JOBS"
  ctest --preset dev -j "$JOBS"
)
