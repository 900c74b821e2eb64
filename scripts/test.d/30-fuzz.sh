# The macro writer under libFuzzer for a bounded time. It starts from the
# named sets of choices of tests/support, written as seeds into the build
# folder; what it finds on the way stays there. An input that breaks the
# writer is kept in build-fuzz/crashes: add it to fuzz/regressions, where
# the ctest run below replays every case.
need_packages clang libclang-rt-14-dev
FUZZ_BUILD="$ROOT/build-fuzz"
(
  cd "$ROOT"
  cmake --preset fuzz
  cmake --build --preset fuzz --target macro_fuzzer write_seeds -j "$JOBS"
  ctest --preset fuzz
)
mkdir -p "$FUZZ_BUILD/corpus" "$FUZZ_BUILD/crashes"
"$FUZZ_BUILD/fuzz/macro_fuzzer" -max_total_time="${TARNWICK_FUZZ_SECONDS:-60}" -print_final_stats=1 \
  -artifact_prefix="$FUZZ_BUILD/crashes/" "$FUZZ_BUILD/corpus" "$FUZZ_BUILD/fuzz/seeds"
