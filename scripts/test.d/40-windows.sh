# The core and its tests built for 64-bit Windows with mingw-w64, then run
# under Wine without a display: the Windows rules of paths, names and files.
# 32-bit Wine too, before the build folder's Wine prefix is made, for the
# Windows program of the next stage.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
need_wine32
need_packages cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest
cd "$ROOT"
cmake --preset windows
cmake --build --preset windows
ctest --preset windows
