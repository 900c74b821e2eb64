# The address and undefined-behaviour sanitizer build runs every test again:
# core and fault tests, the window tests on the offscreen platform and the
# end-to-end runs of the real program in their own X server, each of which
# LeakSanitizer checks as it ends. What the system's libraries keep until
# the end is named in tests/lsan.supp. Only the Windows build's tests, which
# need its own build, are left out.
cmake -S "$ROOT" -B "$ROOT/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON \
  -DTARNWICK_BENCH=OFF
cmake --build "$ROOT/build-asan" -j "$JOBS"
# A finding ends a run with status 23: no test takes it for the program's own 1.
ASAN_OPTIONS=detect_leaks=1:exitcode=23 LSAN_OPTIONS=suppressions="$ROOT/tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
  ctest --test-dir "$ROOT/build-asan" --output-on-failure -j "$JOBS" -LE windows
