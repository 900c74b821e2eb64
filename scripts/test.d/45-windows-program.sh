# The shipped Windows program: one static 32-bit tarnwick.exe, its zip and
# its installer, made by scripts/package-windows.sh, then tested under
# 32-bit Wine (Debian's wine32, of the i386 architecture, scripts/lib.sh), in
# an X server of their own, through the preset: the exe's file and imports,
# its window read from its child windows at 96 and 144 dpi, and the
# end-to-end tests of the unzipped package and of the installer
# (tests/windows_program).
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
need_wine32
need_packages fonts-wine nsis xclip xvfb xauth xdotool x11-utils python3 python3-pytest libx11-6
bash "$ROOT/scripts/package-windows.sh"
cd "$ROOT"
ctest --preset windows-native
