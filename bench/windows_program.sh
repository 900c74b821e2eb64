#!/usr/bin/env bash
# The Windows program against a bare Qt window (bench/bare_window.cc) built,
# deployed and zipped the same way, side by side under Wine in one Xvfb:
# exec to the window mapped, peak memory (VmHWM) and the size of the zip.
# Builds what is missing through scripts/package-windows.sh; prints the
# three ratios. Takes about two minutes once Qt for Windows is built.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
need_packages wine wine64 fonts-wine xvfb xdotool xclip python3 libx11-6
bash "$ROOT/scripts/package-windows.sh" >/dev/null
source "$ROOT/scripts/build-qt-windows.sh"
source "$ROOT/scripts/windows-deploy.sh"

build=$ROOT/build-windows-program
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
real=$build/package/Tarnwick
# The bare program's package: the same texts, its own program and DLLs.
bare_stage=$build/bench-package
rm -rf "$bare_stage"
mkdir -p "$bare_stage/Tarnwick"
cp -r "$real/licenses" "$real/README.txt" "$real/LICENSE.txt" "$bare_stage/Tarnwick/"
deploy_windows_program "$build/bench/bare_window.exe" "$bare_stage/Tarnwick"
python3 "$ROOT/packaging/windows/make_zip.py" "$bare_stage" Tarnwick "$bare_stage/bare.zip"

python3 "$ROOT/bench/windows_program.py" "$real" "$bare_stage/Tarnwick" \
  "$ROOT/dist/tarnwick-$version-windows-x64.zip" "$bare_stage/bare.zip" "$@"
