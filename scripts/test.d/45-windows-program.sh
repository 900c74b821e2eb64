# The whole program for 64-bit Windows: Qt for Windows built once and cached
# outside the clone (scripts/build-qt-windows.sh), the zip and the installer
# made by scripts/package-windows.sh, then under Wine, without a display, the
# core and window tests built against that Qt, and in an X server of their
# own the end-to-end tests of the unzipped package and of a silent install
# (tests/windows_program), all through the preset.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
need_packages g++-mingw-w64-x86-64-posix wine wine64 fonts-wine nsis xclip xvfb xauth xdotool \
  x11-utils python3 python3-pytest libx11-6
bash "$ROOT/scripts/package-windows.sh"
cd "$ROOT"
source "$ROOT/scripts/build-qt-windows.sh"
export TARNWICK_QT_WINDOWS=$QT_WINDOWS
ctest --preset windows-program
