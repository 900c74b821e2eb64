# The toolkit's own folders, as the installed toolkit names them at build
# time, written into a qt.conf that is built into the program: a qt.conf
# beside the program is then never read, and no folder of the toolkit is
# taken relative to where the program is.
# tarnwick_toolkit_paths(TARGET)
function(tarnwick_toolkit_paths target)
  # qtpaths answers from the toolkit's own library, as the program will.
  get_target_property(qtpaths Qt6::qtpaths IMPORTED_LOCATION)
  execute_process(COMMAND "${qtpaths}" --query OUTPUT_VARIABLE answers COMMAND_ERROR_IS_FATAL ANY)
  # qt.conf's name of each folder, then the toolkit's.
  set(keys Prefix QT_INSTALL_PREFIX Documentation QT_INSTALL_DOCS Headers QT_INSTALL_HEADERS
      Libraries QT_INSTALL_LIBS LibraryExecutables QT_INSTALL_LIBEXECS Binaries QT_INSTALL_BINS
      Plugins QT_INSTALL_PLUGINS QmlImports QT_INSTALL_QML ArchData QT_INSTALL_ARCHDATA
      Data QT_INSTALL_DATA Translations QT_INSTALL_TRANSLATIONS Examples QT_INSTALL_EXAMPLES
      Tests QT_INSTALL_TESTS Settings QT_INSTALL_CONFIGURATION)
  set(conf "[Paths]\n")
  while(keys)
    list(POP_FRONT keys key query)
    string(REGEX MATCH "(^|\n)${query}:([^\n]*)" found "${answers}")
    set(folder "${CMAKE_MATCH_2}")
    if(folder STREQUAL "" AND key STREQUAL "Settings")
      set(folder /etc/xdg)  # where the toolkit looks when it names none
    endif()
    if(NOT IS_ABSOLUTE "${folder}")
      message(FATAL_ERROR "The toolkit names no absolute folder for ${key}: '${folder}'")
    endif()
    string(APPEND conf "${key}=${folder}\n")
  endwhile()
  set(file "${CMAKE_CURRENT_BINARY_DIR}/toolkit/qt.conf")
  file(CONFIGURE OUTPUT "${file}" CONTENT "${conf}" @ONLY)
  # The toolkit reads a built-in qt.conf at this name before any other.
  qt_add_resources(${target} toolkit_paths PREFIX /qt/etc BASE "${CMAKE_CURRENT_BINARY_DIR}/toolkit"
                   FILES "${file}")
endfunction()
