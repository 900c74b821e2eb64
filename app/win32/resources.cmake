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
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(TARNWICK_MANIFEST_ARCH x86)
  else()
    set(TARNWICK_MANIFEST_ARCH amd64)
  endif()
  set(TARNWICK_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/tarnwick.manifest)
  configure_file(${TARNWICK_WINDOWS_DIR}/tarnwick.manifest ${TARNWICK_MANIFEST} @ONLY)
  configure_file(${TARNWICK_WINDOWS_DIR}/tarnwick.rc.in ${CMAKE_CURRENT_BINARY_DIR}/tarnwick.rc
                 @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/tarnwick.rc)
  # The resource compiler's inputs, which the build does not find by itself.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/tarnwick.rc PROPERTIES
    OBJECT_DEPENDS "${TARNWICK_WINDOWS_DIR}/tarnwick.ico;${TARNWICK_MANIFEST}")
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()
