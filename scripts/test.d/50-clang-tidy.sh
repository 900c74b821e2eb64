# clang-tidy with the checks of .clang-tidy over every source file of ours,
# as each build of the earlier stages compiles it: the normal build, the
# fuzz target and, with their own branches, the Windows builds (the core's
# and the native program's). Any finding fails the stage.
#
# 50-clang-tidy.sh configure: only configures (and builds) what it reads.
# 50-clang-tidy.sh beside: only reads them, configured already, leaving them
# to the stages that run beside it (scripts/test-all.sh).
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
# Each build configured through its preset (a no-op after the earlier
# stages); the normal one also built, since the window tests include
# generated files.
cd "$ROOT"
if [ "${1:-}" != beside ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev
  cmake --preset fuzz >/dev/null
  cmake --preset windows >/dev/null
  cmake --preset windows-native >/dev/null
fi
[ "${1:-}" != configure ] || exit 0

# windows_includes COMPILER: clang does not find the C++ library of
# mingw-w64 by itself: the folders the cross compiler searches.
windows_includes() {
  "$1" -xc++ -E -v /dev/null 2>&1 |
    sed -n '/^#include <...>/,/^End of search list/p' | awk '/\/c\+\+/ {print "--extra-arg=-isystem" $1}'
}
WINDOWS_INCLUDES=$(windows_includes x86_64-w64-mingw32-g++-posix | tr '\n' ' ')
NATIVE_INCLUDES=$(windows_includes i686-w64-mingw32-g++-win32 | tr '\n' ' ')
export ROOT WINDOWS_INCLUDES NATIVE_INCLUDES

# tidy_one BUILD FILE: clang-tidy on FILE as BUILD compiles it, BUILD one of
# dev, bench, fuzz, windows (the core's) and native (the native program's).
tidy_one() {
  case $1 in
    dev) clang-tidy -p "$ROOT/build" --quiet "$2" ;;
    # Google Benchmark's own idioms, `for (auto _ : state)` and the
    # registering macros, read to the analyzer as a dead store and a leak.
    bench)
      clang-tidy -p "$ROOT/build" --quiet \
        --checks=-clang-analyzer-deadcode.DeadStores,-clang-analyzer-cplusplus.NewDeleteLeaks "$2" ;;
    fuzz) clang-tidy -p "$ROOT/build-fuzz" --quiet "$2" ;;
    # shellcheck disable=SC2086 # one argument per word
    windows) clang-tidy -p "$ROOT/build-windows" --quiet $WINDOWS_INCLUDES "$2" ;;
    # shellcheck disable=SC2086
    native)
      clang-tidy -p "$ROOT/build-windows-native" --quiet --extra-arg=--target=i686-w64-mingw32 \
        $NATIVE_INCLUDES "$2" ;;
  esac
}
export -f tidy_one

# Every file of every build in one queue, so that no core waits for the
# last file of one build before the next build's start; the native window,
# the program and its probe as built for 32-bit Windows.
{
  our_sources "$ROOT/build" | not_in_folder bench | sed 's/^/dev /'
  our_sources "$ROOT/build" | in_folder bench | sed 's/^/bench /'
  our_sources "$ROOT/build-fuzz" | in_folder fuzz | sed 's/^/fuzz /'
  our_sources "$ROOT/build-windows" | sed 's/^/windows /'
  our_sources "$ROOT/build-windows-native" |
    grep -E "^$ROOT/(settings_window|app|tests/windows_program|bench)/" | sed 's/^/native /'
} | xargs -r -P "$JOBS" -L 1 bash -c 'tidy_one "$@"' tidy_one
echo "clang-tidy: no findings"
