# The whole program for 64-bit Windows against the shared Qt of
# scripts/build-qt-windows.sh, whose folder is TARNWICK_QT_WINDOWS (a cache
# variable, or the environment). Qt's DLLs and the program share one MinGW
# runtime, so nothing is linked statically here: libstdc++-6.dll,
# libgcc_s_seh-1.dll and libwinpthread-1.dll go beside the program.
set(TARNWICK_MINGW_SHARED_RUNTIME ON)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

if(NOT TARNWICK_QT_WINDOWS AND DEFINED ENV{TARNWICK_QT_WINDOWS})
  set(TARNWICK_QT_WINDOWS $ENV{TARNWICK_QT_WINDOWS})
endif()
if(TARNWICK_QT_WINDOWS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TARNWICK_QT_WINDOWS})
  list(APPEND CMAKE_PREFIX_PATH ${TARNWICK_QT_WINDOWS})
endif()

# Tests find Qt's DLLs and the MinGW runtime through Wine's search path; Qt
# finds its plugins beside its own DLLs.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE TARNWICK_MINGW_LIBSTDCXX OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(TARNWICK_MINGW_RUNTIME_DIR ${TARNWICK_MINGW_LIBSTDCXX} DIRECTORY)
set(TARNWICK_DLL_DIRS "${TARNWICK_MINGW_RUNTIME_DIR}:/usr/${TARNWICK_MINGW}/lib")
if(TARNWICK_QT_WINDOWS)
  string(APPEND TARNWICK_DLL_DIRS ":${TARNWICK_QT_WINDOWS}/bin")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run-with-dlls.sh
                                  ${TARNWICK_DLL_DIRS} ${CMAKE_BINARY_DIR}/wine-prefix)
