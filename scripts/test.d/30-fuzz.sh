# The macro writer under libFuzzer for a bounded time. It starts from the
# checked-in seeds in fuzz/corpus; what it finds on the way stays in the build
# folder. An input that breaks the writer is kept in build-fuzz/crashes: add
# it to fuzz/regressions, where the ctest run below replays every case.
need_packages clang libclang-rt-14-dev
FUZZ_BUILD="$ROOT/build-fuzz"
cmake -S "$ROOT" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTARNWICK_FUZZ=ON -DTARNWICK_WINDOW=OFF -DTARNWICK_BENCH=OFF
cmake --build "$FUZZ_BUILD" --target macro_fuzzer -j "$JOBS"
ctest --test-dir "$FUZZ_BUILD" --output-on-failure -L fuzz
mkdir -p "$FUZZ_BUILD/corpus" "$FUZZ_BUILD/crashes"
"$FUZZ_BUILD/fuzz/macro_fuzzer" -max_total_time="${TARNWICK_FUZZ_SECONDS:-60}" -print_final_stats=1 \
  -artifact_prefix="$FUZZ_BUILD/crashes/" "$FUZZ_BUILD/corpus" "$ROOT/fuzz/corpus"
