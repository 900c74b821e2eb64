# The address and undefined-behaviour sanitizer build runs every test again:
# core and fault tests, the window tests on the offscreen platform and the
# end-to-end runs of the real program in their own X server, each of which
# LeakSanitizer checks as it ends. What the system's libraries keep until
# the end is named in tests/lsan.supp. Only the Windows build's tests, which
# need its own build, are left out. The asan test preset says all of this.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cd "$ROOT"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
