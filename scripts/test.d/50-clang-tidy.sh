# clang-tidy with the checks of .clang-tidy over every source file of ours,
# as each build of the earlier stages compiles it: the normal build, the
# fuzz target and, with its own branches, the Windows build. Any finding
# fails the stage.
need_packages clang-tidy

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

if [ ! -f "$ROOT/build/compile_commands.json" ]; then
  cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$ROOT/build" -j "$JOBS"  # the window tests include generated files
fi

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
if [ -f "$ROOT/build-windows/compile_commands.json" ]; then
  mapfile -t includes < <(windows_includes x86_64-w64-mingw32-g++-posix)
  our_sources "$ROOT/build-windows" | tidy "$ROOT/build-windows" "${includes[@]}"
fi
if [ -f "$ROOT/build-windows-native/compile_commands.json" ]; then
  # The native window, the program and its probe as built for 32-bit
  # Windows, when the Windows program stage has built them.
  mapfile -t includes < <(windows_includes i686-w64-mingw32-g++-win32)
  our_sources "$ROOT/build-windows-native" |
    grep -E "^$ROOT/(settings_window|app|tests/native_window|bench)/" |
    tidy "$ROOT/build-windows-native" --extra-arg=--target=i686-w64-mingw32 "${includes[@]}"
fi
echo "clang-tidy: no findings"
