#!/usr/bin/env bash
# Builds the Qt libraries that the Windows program needs (Core, Gui, Widgets,
# the Windows platform plugin and styles, Test) from Debian's qt6-base source
# package with mingw-w64, shared, and keeps them in a cache outside the clone:
#
#   $TARNWICK_CACHE/qt6-windows-<Qt version>-<hash of the options>
#
# (TARNWICK_CACHE defaults to /var/cache/tarnwick, or ~/.cache/tarnwick when
# that cannot be written). A folder of that name is complete: Qt is built and
# installed into a temporary folder beside it and renamed into place only
# when everything has worked, so an interrupted build leaves nothing that
# could be taken for a cache. Another Qt version or other options give
# another name, and so a new build.
#
# Sourced, it sets QT_WINDOWS to the folder; run, it prints it.
# TARNWICK_QT_JOBS sets the parallel jobs of the build (default: all cores).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

need_packages g++-mingw-w64-x86-64-posix cmake ninja-build perl dpkg-dev xz-utils \
  qt6-base-dev qt6-base-dev-tools

qt_windows_build() {
  local cache=${TARNWICK_CACHE:-/var/cache/tarnwick}
  if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/tarnwick
    mkdir -p "$cache"
  fi

  # The source is the one of the host's own Qt: its moc, rcc and uic build
  # the Windows program, so the versions must match.
  local deb_version qt_version
  deb_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
  qt_version=${deb_version%%+*}
  local host_cmake
  host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake

  local gcc=x86_64-w64-mingw32-gcc-posix gxx=x86_64-w64-mingw32-g++-posix
  local toolchain
  toolchain=$(
    cat <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $gcc)
set(CMAKE_CXX_COMPILER $gxx)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
  )
  # Only the modules the program and its tests use (Test for the window
  # tests; FreeType for their offscreen platform); the third-party
  # libraries come from Qt's own copies, so nothing else needs to be built
  # for Windows. Debian's source lacks the Wacom tablet headers, and the
  # Windows platform plugin of Qt 6.4 does not build without OpenGL.
  local options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake"
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_opengl=ON
    -DINPUT_opengl=desktop
  )
  # Raise the recipe's number when what lands in the folder changes
  # otherwise (the notices collected below, say): that, too, is a new build.
  local recipe=2
  local hash
  hash=$(printf '%s\n' "$recipe" "$deb_version" "$($gxx --version | head -n 1)" "$toolchain" "${options[@]}" |
    sha256sum | cut -c 1-12)
  QT_WINDOWS=$cache/qt6-windows-$qt_version-$hash
  [ -f "$QT_WINDOWS/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ] && return 0

  # One build at a time; whoever waited finds the folder made.
  exec 8>"$cache/qt6-windows.lock"
  flock 8
  if [ -f "$QT_WINDOWS/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]; then
    exec 8>&-
    return 0
  fi
  rm -rf "$QT_WINDOWS" "$cache"/qt6-windows-*.partial-*

  local work=$QT_WINDOWS.partial-$$
  mkdir -p "$work"
  echo "build-qt-windows: building Qt $qt_version for Windows into $QT_WINDOWS (takes a while)" >&2
  local started=$SECONDS

  # The source package, from the same archive as the installed Qt, through
  # apt lists of our own: the machine's sources stay as they are.
  local uri suite
  read -r uri suite < <(apt-cache policy qt6-base-dev |
    awk -v v="$deb_version" '$1 == "***" && $2 == v { getline; print $2, $3; exit }')
  suite=${suite%%/*}
  [ -n "$uri" ] || {
    echo "build-qt-windows: no archive found for qt6-base-dev $deb_version" >&2
    return 1
  }
  local apt=$work/apt
  mkdir -p "$apt/lists/partial" "$apt/parts" "$apt/prefs"
  echo "deb-src $uri $suite main" >"$apt/sources.list"
  local apt_options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Etc::PreferencesParts=$apt/prefs"
    -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
  mkdir -p "$apt/cache/archives/partial"
  apt-get "${apt_options[@]}" update -q >&2
  (cd "$work" && apt-get "${apt_options[@]}" source --download-only "qt6-base=$deb_version" >&2)
  local dsc
  dsc=$(ls "$work"/qt6-base_*.dsc)
  dpkg-source --no-check -x "$dsc" "$work/src" >&2

  echo "$toolchain" >"$work/toolchain.cmake"
  cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_INSTALL_PREFIX="$work/install" "${options[@]}" >"$work/configure.log" 2>&1 || {
    tail -n 40 "$work/configure.log" >&2
    echo "build-qt-windows: configure failed, the log is $work/configure.log" >&2
    return 1
  }
  cmake --build "$work/build" -j "${TARNWICK_QT_JOBS:-$JOBS}" >"$work/build.log" 2>&1 || {
    grep -m 20 -B 2 -A 8 'error' "$work/build.log" >&2 || tail -n 40 "$work/build.log" >&2
    echo "build-qt-windows: build failed, the log is $work/build.log" >&2
    return 1
  }
  cmake --install "$work/build" >"$work/install.log" 2>&1

  # What a package of the program must ship beside Qt's DLLs: the licences
  # of Qt and of the third-party code built into them, and where the source
  # was found.
  local notices=$work/install/licenses
  mkdir -p "$notices/3rdparty"
  cp "$work/src"/LICENSES/* "$notices/"
  cp "$work/src/debian/copyright" "$notices/debian-copyright.txt"
  local attribution
  for attribution in $(find "$work/src/src/3rdparty" -name qt_attribution.json | sort); do
    local lib
    lib=$(basename "$(dirname "$attribution")")
    mkdir -p "$notices/3rdparty/$lib"
    cp "$attribution" "$notices/3rdparty/$lib/"
    find "$(dirname "$attribution")" -maxdepth 1 -type f \
      \( -iname 'LICENSE*' -o -iname 'LICENCE*' -o -iname 'COPYING*' -o -iname 'NOTICE*' \
      -o -iname '*.LICENSE' \) \
      -exec cp {} "$notices/3rdparty/$lib/" \;
  done
  {
    echo "Qt $qt_version for Windows, built from Debian's source package qt6-base $deb_version"
    echo "($(basename "$dsc"), from $uri, suite $suite) with mingw-w64 ($($gxx --version | head -n 1))."
    echo "Build options:"
    printf '  %s\n' "${options[@]}"
    echo "Built in $((SECONDS - started)) s."
  } >"$work/install/tarnwick-qt-build.txt"

  mv "$work/install" "$QT_WINDOWS"
  rm -rf "$work"
  exec 8>&-
  echo "build-qt-windows: done in $((SECONDS - started)) s" >&2
}

qt_windows_build
if [ "${BASH_SOURCE[0]}" = "$0" ]; then echo "$QT_WINDOWS"; fi
