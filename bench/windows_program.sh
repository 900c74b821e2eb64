#!/usr/bin/env bash
# The Windows program against its two limits, a native window with the same
# controls (bench/same_controls_window_win32.cc) and a bare native window
# (bench/bare_window_win32.cc), built the same way, side by side under Wine
# in one Xvfb, the programs and their Wine server on one CPU: exec to the
# window drawn and its first key answered, exec to the window mapped, peak
# memory (VmHWM), and the size of the zip against the bare window's. Builds
# what is missing through scripts/package-windows.sh; prints the ratios and
# the size of tarnwick.exe.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
need_packages wine fonts-wine xvfb xdotool xclip python3 libx11-6
bash "$ROOT/scripts/package-windows.sh" >/dev/null

build=$ROOT/build-windows-native
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
real=$build/package/Tarnwick
# Each limit's package: the same texts, its own program; the bare one zipped.
bare_stage=$build/bench-package
same_stage=$build/bench-package-same-controls
rm -rf "$bare_stage" "$same_stage"
mkdir -p "$bare_stage/Tarnwick" "$same_stage/Tarnwick"
cp "$real/README.txt" "$real/LICENSE.txt" "$build/bench/bare_window.exe" "$bare_stage/Tarnwick/"
cp "$real/README.txt" "$real/LICENSE.txt" "$build/bench/same_controls_window.exe" \
  "$same_stage/Tarnwick/"
python3 "$ROOT/packaging/windows/make_zip.py" "$bare_stage" Tarnwick "$bare_stage/bare.zip"

echo "tarnwick.exe: $(stat -c %s "$real/tarnwick.exe") bytes"
python3 "$ROOT/bench/windows_program.py" "$real" "$same_stage/Tarnwick" "$bare_stage/Tarnwick" \
  "$ROOT/dist/tarnwick-$version-windows.zip" "$bare_stage/bare.zip" "$@"
