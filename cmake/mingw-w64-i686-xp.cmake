# Cross build of the shipped Windows program: one 32-bit tarnwick.exe for
# every Windows since XP SP3. Debian's i686 mingw-w64 with the win32 thread
# model, whose runtime imports only functions that XP has; everything linked
# statically, so that nothing goes beside the exe. _WIN32_WINNT and WINVER
# make the system headers refuse what XP lacks; a newer function is looked
# up at run time (output_files/api_win32.h). The subsystem version 5.01 lets
# XP load it; no time stamp in the file, so that a commit gives one exe.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TARNWICK_MINGW i686-w64-mingw32)
set(TARNWICK_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0501 -DWINVER=0x0501 -DUNICODE -D_UNICODE")
set(CMAKE_C_FLAGS_INIT "${CMAKE_CXX_FLAGS_INIT}")
# Stripped by the linker: strip itself would write a time stamp.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-s -static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp \
-Wl,--major-os-version,5 -Wl,--minor-os-version,1 \
-Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,1")
