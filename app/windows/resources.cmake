# Gives tarnwick.exe its Windows resources: the icon, the version of the
# project and the manifest (per-monitor DPI awareness, the common controls
# of the current look, no elevation). It is a GUI program: no console.
function(tarnwick_windows_resources target)
  set(TARNWICK_WINDOWS_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(version ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
  foreach(part PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
      list(APPEND version 0)
    else()
      list(APPEND version ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN version "," TARNWICK_VERSION_COMMAS)
  list(JOIN version "." TARNWICK_FILE_VERSION)
  set(TARNWICK_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/tarnwick.manifest)
  configure_file(${TARNWICK_WINDOWS_DIR}/tarnwick.manifest ${TARNWICK_MANIFEST} @ONLY)
  configure_file(${TARNWICK_WINDOWS_DIR}/tarnwick.rc.in ${CMAKE_CURRENT_BINARY_DIR}/tarnwick.rc
                 @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/tarnwick.rc)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()
