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
# TARNWICK_TIDY_CACHE, by default the user's cache folder), each under a key
# of the tool's version, every .clang-tidy from the clone up to the root,
# every installed package and its version (the compilers, the system's and
# the libraries' headers), the bytes of every file of the clone that git
# does not ignore, the build and the file's compile command with the clone's
# path taken out. Any change of our files changes every key: coarse, but
# the same commit read again, in this clone or a fresh one, reads nothing.
# Without git (a tree that is no clone) nothing is kept.
TIDY_CACHE=${TARNWICK_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnwick-clang-tidy}
tidy_state() {
  git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1 || return 0
  {
    clang-tidy --version
    local folder=$ROOT
    while :; do
      [ ! -f "$folder/.clang-tidy" ] || { echo "$folder"; cat "$folder/.clang-tidy"; }
      [ "$folder" != / ] || break
      folder=$(dirname "$folder")
    done | sed "s|$ROOT|.|g"
    dpkg-query -W -f='${Package}:${Architecture} ${Version}\n'
    (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard |
      xargs -0 -r sha256sum 2>&1)
  } | sha256sum | cut -d' ' -f1
}
TIDY_STATE=$(tidy_state)
mkdir -p "$TIDY_CACHE"
export TIDY_CACHE TIDY_STATE

# tidy_key BUILD FILE: the key of FILE's result in BUILD (see above).
tidy_key() {
  local dir
  case $1 in
    dev | bench) dir=$ROOT/build ;;
    fuzz) dir=$ROOT/build-fuzz ;;
    windows) dir=$ROOT/build-windows ;;
    native) dir=$ROOT/build-windows-native ;;
  esac
  python3 - "$dir/compile_commands.json" "$2" <<'PY' | { echo "$TIDY_STATE $1 $2"; cat; } | sed "s|$ROOT|.|g" |
import json, sys
print("\n".join(e["directory"] + " " + e["command"] for e in json.load(open(sys.argv[1]))
                if e["file"] == sys.argv[2]))
PY
    sha256sum | cut -d' ' -f1
}
export -f tidy_key

# tidy_one BUILD FILE: clang-tidy on FILE as BUILD compiles it, BUILD one of
# dev, bench, fuzz, windows (the core's) and native (the native program's),
# unless its clean result is kept.
tidy_one() {
  local key=
  if [ -n "$TIDY_STATE" ]; then
    key=$(tidy_key "$1" "$2")
    [ ! -e "$TIDY_CACHE/$key" ] || return 0
  fi
  tidy_run "$1" "$2" || return
  [ -z "$key" ] || touch "$TIDY_CACHE/$key"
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
