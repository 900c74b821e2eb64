# The core and its tests built for 64-bit Windows with mingw-w64, then run
# under Wine without a display: the Windows rules of paths, names and files.
need_packages g++-mingw-w64-x86-64-posix wine wine64 googletest
(
  cd "$ROOT"
  cmake --preset windows
  cmake --build --preset windows -j "$JOBS"
  ctest --preset windows
)
