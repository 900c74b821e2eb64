# Cross build of the core and its tests for 64-bit Windows with Debian's
# mingw-w64 (the posix thread model, which GoogleTest's threads need).
# Programs are linked statically, so they need no DLL of the compiler; they
# run under Wine through cmake/wine-run.sh: ctest runs the Windows tests on
# Linux. The shipped program is built by mingw-w64-i686-xp.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARNWICK_MINGW x86_64-w64-mingw32)
set(TARNWICK_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
