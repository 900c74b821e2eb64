#!/usr/bin/env bash
# Builds the program for 64-bit Windows and packages it into dist/:
#   tarnwick-<version>-windows-x64.zip  a folder Tarnwick/ to unzip and run
#   tarnwick-<version>-setup.exe        a per-user installer (NSIS)
# Installs what is missing and builds Qt for Windows on first use (see
# scripts/build-qt-windows.sh; that first run takes a while), then reuses it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_packages g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev \
  cmake ninja-build googletest nsis python3
source "$ROOT/scripts/build-qt-windows.sh"
export TARNWICK_QT_WINDOWS=$QT_WINDOWS

build=$ROOT/build-windows-program
(
  cd "$ROOT"
  cmake --preset windows-program >/dev/null
  cmake --build --preset windows-program
)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
mingw=x86_64-w64-mingw32

stage=$build/package
folder=$stage/Tarnwick
rm -rf "$stage"
mkdir -p "$folder/licenses"

source "$ROOT/scripts/windows-deploy.sh"
deploy_windows_program "$build/app/tarnwick.exe" "$folder"

# Licences: the program's own, Qt's LGPL (which builds on the GPL) with the
# notices of the libraries built into Qt's DLLs, and the MinGW runtime's.
cp "$ROOT/LICENSE" "$folder/LICENSE.txt"
mkdir -p "$folder/licenses/Qt/3rdparty" "$folder/licenses/MinGW-runtime"
for licence in LGPL-3.0-only.txt GPL-3.0-only.txt; do
  cp "$QT_WINDOWS/licenses/$licence" "$folder/licenses/Qt/"
done
cp "$QT_WINDOWS/licenses/debian-copyright.txt" "$folder/licenses/Qt/copyright.txt"
# The third-party code compiled into Qt6Core, Qt6Gui and Qt6Widgets.
for lib in zlib libpng harfbuzz-ng freetype pcre2 double-conversion md4c tinycbor easing sha1 md4 md5 \
  sha3 rfc6234 blake2 icc; do
  if [ -d "$QT_WINDOWS/licenses/3rdparty/$lib" ]; then
    cp -r "$QT_WINDOWS/licenses/3rdparty/$lib" "$folder/licenses/Qt/3rdparty/"
  fi
done
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$folder/licenses/MinGW-runtime/gcc-libstdc++-libgcc.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$folder/licenses/MinGW-runtime/mingw-w64-winpthreads.txt"
{
  echo "Where the sources are"
  echo
  sed -n '1,2p' "$QT_WINDOWS/tarnwick-qt-build.txt"
  echo "Get the same source on Debian 12 with: apt-get source qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)"
  echo "The script that built Qt for this program is scripts/build-qt-windows.sh in"
  echo "Tarnwick's source; its build options:"
  sed -n '/^Build options:/,/^Built in/p' "$QT_WINDOWS/tarnwick-qt-build.txt" | sed '1d;$d'
  echo
  echo "The MinGW runtime (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll) is"
  echo "Debian's mingw-w64 $($mingw-g++-posix --version | head -n 1);"
  echo "its source: apt-get source gcc-mingw-w64 mingw-w64"
} >"$folder/licenses/SOURCES.txt"
sed "s/@VERSION@/$version/g" "$ROOT/packaging/windows/README.txt" >"$folder/README.txt"
# Windows' own tools read text files with CR LF line ends.
find "$folder" -name '*.txt' -exec sed -i 's/\r$//; s/$/\r/' {} +

mkdir -p "$ROOT/dist"
zip=$ROOT/dist/tarnwick-$version-windows-x64.zip
python3 "$ROOT/packaging/windows/make_zip.py" "$stage" Tarnwick "$zip"

# The installer removes exactly what it installed: its lists come from the
# folder packaged above.
(
  cd "$folder"
  find . -type f | sed 's|^\./||; s|/|\\|g' | sort |
    sed 's|.*|  Delete "$INSTDIR\\&"|' >"$stage/uninstall-files.nsh"
  find . -mindepth 1 -type d | sed 's|^\./||; s|/|\\|g' | sort -r |
    sed 's|.*|  RMDir "$INSTDIR\\&"|' >"$stage/uninstall-folders.nsh"
)
setup=$ROOT/dist/tarnwick-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$folder" -DLISTS="$stage" \
  -DOUTFILE="$setup" -DICON="$ROOT/app/windows/tarnwick.ico" "$ROOT/packaging/windows/tarnwick.nsi"

echo "$zip"
echo "$setup"
