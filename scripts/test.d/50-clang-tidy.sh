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

# A file found clean is not read again while nothing that its result can
# depend on has changed: the results are kept outside the clone (in
# TARNWICK_TIDY_CACHE, by default the user's cache folder), each under two
# keys (scripts/tidy_key.py). Both hold the tool's version, every
# .clang-tidy from the clone up to the root, every installed package and its
# version (the compilers, the system's and the libraries' headers), the
# build and the file's compile command with the clone's path taken out. The
# tree's key adds the bytes of every file of the clone that git does not
# ignore: the same commit read again, in this clone or a fresh one, costs a
# look per file. The text's key adds the file as clang preprocesses it, with
# its comments, its macros and every header it includes: a change of the
# tree reads again only the files that it reaches. Without git (a tree that
# is no clone) nothing is kept.
TIDY_CACHE=${TARNWICK_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnwick-clang-tidy}
tool_state() {
  clang-tidy --version
  local folder=$ROOT
  while :; do
    [ ! -f "$folder/.clang-tidy" ] || { echo "$folder"; cat "$folder/.clang-tidy"; }
    [ "$folder" != / ] || break
    folder=$(dirname "$folder")
  done | sed "s|$ROOT|.|g"
  dpkg-query -W -f='${Package}:${Architecture} ${Version}\n'
  # The keys' own recipe.
  cat "$ROOT/scripts/tidy_key.py"
}
TOOL_STATE='' TREE_STATE=''
if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  TOOL_STATE=$(tool_state | sha256sum | cut -d' ' -f1)
  TREE_STATE=$({
    echo "$TOOL_STATE"
    cd "$ROOT" && git ls-files -z --cached --others --exclude-standard |
      xargs -0 -r sha256sum 2>&1
  } | sha256sum | cut -d' ' -f1)
fi
mkdir -p "$TIDY_CACHE"
export TIDY_CACHE TOOL_STATE TREE_STATE

# build_dir BUILD: the folder of BUILD.
build_dir() {
  case $1 in
    dev | bench) echo "$ROOT/build" ;;
    fuzz) echo "$ROOT/build-fuzz" ;;
    windows) echo "$ROOT/build-windows" ;;
    native) echo "$ROOT/build-windows-native" ;;
  esac
}
export -f build_dir

# extra_args BUILD: what clang-tidy is given beside the compile command.
extra_args() {
  case $1 in
    windows) echo "$WINDOWS_INCLUDES" ;;
    native) echo "--extra-arg=--target=i686-w64-mingw32 $NATIVE_INCLUDES" ;;
  esac
}
export -f extra_args

# tidy_one BUILD FILE: clang-tidy on FILE as BUILD compiles it, BUILD one of
# dev, bench, fuzz, windows (the core's) and native (the native program's),
# unless its clean result is kept under either key.
tidy_one() {
  local tree='' text='' commands
  commands=$(build_dir "$1")/compile_commands.json
  if [ -n "$TREE_STATE" ]; then
    tree=$(python3 "$ROOT/scripts/tidy_key.py" tree "$TREE_STATE" "$1" "$commands" "$2" "$ROOT")
    [ ! -e "$TIDY_CACHE/$tree" ] || return 0
    # shellcheck disable=SC2046 # one argument per word
    text=$(python3 "$ROOT/scripts/tidy_key.py" text "$TOOL_STATE" "$1" "$commands" "$2" "$ROOT" \
      $(extra_args "$1"))
    if [ -n "$text" ] && [ -e "$TIDY_CACHE/$text" ]; then
      touch "$TIDY_CACHE/$tree"
      return 0
    fi
  fi
  tidy_run "$1" "$2" || return
  [ -z "$tree" ] || touch "$TIDY_CACHE/$tree"
  [ -z "$text" ] || touch "$TIDY_CACHE/$text"
}
export -f tidy_one

# tidy_run BUILD FILE: clang-tidy on FILE as BUILD compiles it.
tidy_run() {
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
export -f tidy_run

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
