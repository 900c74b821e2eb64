#!/usr/bin/env bash
# Builds the Windows program and packages it into dist/:
#   tarnwick-<version>-windows.zip    a folder Tarnwick/ to unzip and run
#   tarnwick-<version>-setup.exe      an installer (NSIS), for the user or for all users
# One static 32-bit tarnwick.exe for Windows XP SP3 and later (preset
# windows-native), with nothing beside it but README.txt and LICENSE.txt.
# The same commit gives the same exe and zip: no time stamps in the exe,
# the zip's dates from the commit (SOURCE_DATE_EPOCH when set).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_packages g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 mingw-w64-i686-dev \
  mingw-w64-common cmake ninja-build nsis python3

build=$ROOT/build-windows-native
(
  cd "$ROOT"
  cmake --preset windows-native >/dev/null
  cmake --build --preset windows-native
)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

stage=$build/package
folder=$stage/Tarnwick
rm -rf "$stage"
mkdir -p "$folder"
cp "$build/app/tarnwick.exe" "$folder/tarnwick.exe"  # stripped by the linker

# The program's licence, then the notices of the runtime linked into it.
{
  cat "$ROOT/LICENSE"
  echo
  echo "----------------------------------------------------------------------"
  echo "tarnwick.exe holds parts of the runtime of the compiler that built it,"
  echo "Debian's mingw-w64 $(i686-w64-mingw32-g++-win32 -dumpversion) (win32 threads):"
  echo
  echo "- libgcc and libstdc++, under the GNU General Public License version 3"
  echo "  with the GCC Runtime Library Exception, version 3.1, which follows."
  echo "  It allows a program built with GCC to be delivered under its own terms."
  echo "- the mingw-w64 runtime, under the licences of its copyright file, which"
  echo "  follows after the exception."
  echo "Their sources: apt-get source gcc-mingw-w64 mingw-w64 (Debian 12)."
  echo
  echo "----------------------------------------------------------------------"
  sed -n '/^GCC RUNTIME LIBRARY EXCEPTION/,/requirements of the license of GCC\./p' \
    /usr/share/doc/gcc-mingw-w64-base/copyright
  echo
  echo "----------------------------------------------------------------------"
  echo "mingw-w64"
  echo
  cat /usr/share/doc/mingw-w64-common/copyright
} >"$folder/LICENSE.txt"
sed "s/@VERSION@/$version/g" "$ROOT/packaging/windows/README.txt" >"$folder/README.txt"
# Windows' own tools read text files with CR LF line ends.
find "$folder" -name '*.txt' -exec sed -i 's/\r$//; s/$/\r/' {} +
# The licence holds names beyond ASCII: with the byte order mark of UTF-8,
# every Notepad from XP on reads it as UTF-8, not as the ANSI code page.
printf '\357\273\277' | cat - "$folder/LICENSE.txt" >"$stage/LICENSE.txt"
mv "$stage/LICENSE.txt" "$folder/LICENSE.txt"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || echo 315532800)
fi
export SOURCE_DATE_EPOCH
mkdir -p "$ROOT/dist"
zip=$ROOT/dist/tarnwick-$version-windows.zip
python3 "$ROOT/packaging/windows/make_zip.py" "$stage" Tarnwick "$zip"

# The installer removes exactly what it installed: its lists come from the
# folder packaged above; the size its entry gives is that folder's.
(
  cd "$folder"
  find . -type f | sed 's|^\./||; s|/|\\|g' | sort |
    sed 's|.*|  Delete "$INSTDIR\\&"|' >"$stage/uninstall-files.nsh"
  find . -mindepth 1 -type d | sed 's|^\./||; s|/|\\|g' | sort -r |
    sed 's|.*|  RMDir "$INSTDIR\\&"|' >"$stage/uninstall-folders.nsh"
)
# NSIS keeps each file's time: the commit's, as in the zip.
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
size_kb=$(find "$folder" -type f -printf '%s\n' | awk '{ sum += $1 } END { printf "%d", (sum + 1023) / 1024 }')
setup=$ROOT/dist/tarnwick-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$folder" -DLISTS="$stage" \
  -DOUTFILE="$setup" -DICON="$ROOT/app/win32/tarnwick.ico" -DSIZE_KB="$size_kb" \
  "$ROOT/packaging/windows/tarnwick.nsi"

echo "$zip"
echo "$setup"
