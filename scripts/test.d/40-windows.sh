# The core and its tests built for 64-bit Windows with mingw-w64, then run
# under Wine without a display: the Windows rules of paths, names and files.
# 32-bit Wine too, before the build folder's Wine prefix is made, for the
# Windows program of the next stage.
need_wine32
need_packages g++-mingw-w64-x86-64-posix googletest
(
  cd "$ROOT"
  cmake --preset windows
  cmake --build --preset windows -j "$JOBS"
  ctest --preset windows
)
