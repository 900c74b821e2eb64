# clang-tidy with the checks of .clang-tidy over every source file of ours,
# as each build of the earlier stages compiles it: the normal build, the
# fuzz target and, with their own branches, the Windows builds (the core's
# and the native program's). Any finding fails the stage.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
need_packages "${BUILD_PACKAGES[@]}" clang-tidy clang libclang-rt-14-dev g++-mingw-w64-x86-64-posix \
  googletest g++-mingw-w64-i686-win32

# our_sources BUILD_DIR: the files outside the build folders that BUILD_DIR
# compiles; none when it has not been configured.
our_sources() {
  [ -f "$1/compile_commands.json" ] || return 0
  sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$1/compile_commands.json" |
    awk -v root="$ROOT/" 'index($0, root) == 1 && index($0, root "build") != 1' | sort -u
}
# in_folder FOLDER / not_in_folder FOLDER: keep the paths under $ROOT/FOLDER, or the others.
in_folder() { awk -v f="$ROOT/$1/" 'index($0, f) == 1'; }
not_in_folder() { awk -v f="$ROOT/$1/" 'index($0, f) != 1'; }
# tidy BUILD_DIR [ARGUMENT...]: clang-tidy on each path read, in parallel.
tidy() {
  local build=$1
  shift
  xargs -r -P "$JOBS" -n 1 clang-tidy -p "$build" --quiet "$@"
}

# Each build configured through its preset (a no-op after the earlier
# stages); the normal one also built, since the window tests include
# generated files.
cd "$ROOT"
cmake --preset dev >/dev/null
cmake --build --preset dev
cmake --preset fuzz >/dev/null
cmake --preset windows >/dev/null
cmake --preset windows-native >/dev/null

our_sources "$ROOT/build" | not_in_folder bench | tidy "$ROOT/build"
# Google Benchmark's own idioms, `for (auto _ : state)` and the registering
# macros, read to the analyzer as a dead store and a leak.
our_sources "$ROOT/build" | in_folder bench |
  tidy "$ROOT/build" --checks=-clang-analyzer-deadcode.DeadStores,-clang-analyzer-cplusplus.NewDeleteLeaks
our_sources "$ROOT/build-fuzz" | in_folder fuzz | tidy "$ROOT/build-fuzz"

# windows_includes COMPILER: clang does not find the C++ library of
# mingw-w64 by itself: the folders the cross compiler searches.
windows_includes() {
  "$1" -xc++ -E -v /dev/null 2>&1 |
    sed -n '/^#include <...>/,/^End of search list/p' | awk '/\/c\+\+/ {print "--extra-arg=-isystem" $1}'
}
mapfile -t includes < <(windows_includes x86_64-w64-mingw32-g++-posix)
our_sources "$ROOT/build-windows" | tidy "$ROOT/build-windows" "${includes[@]}"
# The native window, the program and its probe as built for 32-bit Windows.
mapfile -t includes < <(windows_includes i686-w64-mingw32-g++-win32)
our_sources "$ROOT/build-windows-native" |
  grep -E "^$ROOT/(settings_window|app|tests/windows_program|bench)/" |
  tidy "$ROOT/build-windows-native" --extra-arg=--target=i686-w64-mingw32 "${includes[@]}"
echo "clang-tidy: no findings"
