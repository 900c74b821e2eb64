# The shipped Windows program: one static 32-bit tarnwick.exe, its zip and
# its installer, made by scripts/package-windows.sh, then tested under
# 32-bit Wine (Debian's wine32, of the i386 architecture, scripts/lib.sh), in an
# X server of their own: the exe's file and imports, its window read from
# its child windows at 96 and 144 dpi, and the end-to-end tests of the
# unzipped package and of the installer.
need_wine32
need_packages fonts-wine nsis xclip xvfb xdotool python3
bash "$ROOT/scripts/package-windows.sh"
(
  cd "$ROOT"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows-native/CMakeCache.txt)
  export TARNWICK_WINDOWS_ZIP=$ROOT/dist/tarnwick-$version-windows.zip
  export TARNWICK_WINDOWS_SETUP=$ROOT/dist/tarnwick-$version-setup.exe
  export TARNWICK_WINDOW_PROBE=$ROOT/build-windows-native/native_window/window_probe.exe
  export TARNWICK_PROGRAM_AS_ON_XP=$ROOT/build-windows-native/app/tarnwick_as_on_xp.exe
  export TARNWICK_GOLDEN_DIR=$ROOT/tests/golden
  python3 "$ROOT/tests/windows/test_native_program.py"
  python3 "$ROOT/tests/windows/test_windows_program.py"
)
