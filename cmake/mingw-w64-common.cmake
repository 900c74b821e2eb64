# What both Windows toolchain files share: Debian's mingw-w64 for the target
# TARNWICK_MINGW (x86_64-w64-mingw32, i686-w64-mingw32) with the thread model
# TARNWICK_MINGW_THREADS (posix, win32), its libraries found in its own root,
# and programs run under Wine, each build folder with a Wine prefix of its own.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TARNWICK_MINGW}-gcc-${TARNWICK_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${TARNWICK_MINGW}-g++-${TARNWICK_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${TARNWICK_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TARNWICK_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh
                                  ${CMAKE_BINARY_DIR}/wine-prefix)
