# The macro writer and the reader of earlier macros under libFuzzer, each for
# a bounded time. The writer starts from the named sets of choices of
# tests/support, written as seeds into the build folder; the reader from the
# checked-in macros in tests/golden and the same seeds (as records whose
# macros it damages). What they find on the way stays in the build folder.
# An input that breaks one is kept in build-fuzz/crashes: add it to
# fuzz/regressions (the writer's) or fuzz/read_regressions (the reader's),
# where the ctest run below replays every case.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
need_packages "${BUILD_PACKAGES[@]}" clang libclang-rt-14-dev
FUZZ_BUILD="$ROOT/build-fuzz"
cd "$ROOT"
cmake --preset fuzz
cmake --build --preset fuzz --target macro_fuzzer read_fuzzer write_seeds
ctest --preset fuzz
mkdir -p "$FUZZ_BUILD/corpus" "$FUZZ_BUILD/read_corpus" "$FUZZ_BUILD/crashes"
# The two at the same time, each on a core of its own for its whole time;
# each one's output follows once both have ended.
"$FUZZ_BUILD/fuzz/macro_fuzzer" -max_total_time="${TARNWICK_FUZZ_SECONDS:-60}" -print_final_stats=1 \
  -artifact_prefix="$FUZZ_BUILD/crashes/" "$FUZZ_BUILD/corpus" "$FUZZ_BUILD/fuzz/seeds" \
  >"$FUZZ_BUILD/macro_fuzzer.log" 2>&1 &
writer=$!
"$FUZZ_BUILD/fuzz/read_fuzzer" -max_total_time="${TARNWICK_FUZZ_SECONDS:-60}" -print_final_stats=1 \
  -artifact_prefix="$FUZZ_BUILD/crashes/" "$FUZZ_BUILD/read_corpus" "$ROOT/tests/golden" \
  "$FUZZ_BUILD/fuzz/seeds" >"$FUZZ_BUILD/read_fuzzer.log" 2>&1 &
reader=$!
status=0
wait "$writer" || status=1
wait "$reader" || status=1
cat "$FUZZ_BUILD/macro_fuzzer.log" "$FUZZ_BUILD/read_fuzzer.log"
exit "$status"
