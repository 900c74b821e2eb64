# Sourced by every script: installs Debian packages that are missing, and
# sets the parallel jobs of builds and test runs, here and nowhere else.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# TARNWICK_JOBS chooses another number than one per core.
JOBS=${TARNWICK_JOBS:-$(nproc 2>/dev/null || echo 2)}
export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS CTEST_PARALLEL_LEVEL=$JOBS

if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi

# ccache's cache stays outside the clone (its own default, in the user's
# cache folder), and the paths it keys on are taken relative to the clone, so
# that a second clone of the same commit compiles from the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# The toolkit's test library puts a window test's source and build folders
# into its compile command (QT_TESTCASE_SOURCEDIR, QT_TESTCASE_BUILDDIR) for
# QFINDTESTDATA alone, which no test of ours uses: ccache leaves them out of
# its key, so that those objects hit in another clone too.
export CCACHE_IGNOREOPTIONS=${CCACHE_IGNOREOPTIONS:-"-DQT_TESTCASE_SOURCEDIR=* -DQT_TESTCASE_BUILDDIR=*"}

APT_UPDATED=${APT_UPDATED:-}
# need_packages PKG...: installs those of PKG that are not installed yet.
need_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ -z "$APT_UPDATED" ]; then
    $SUDO apt-get update -q
    APT_UPDATED=1
    export APT_UPDATED
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# need_wine32: Debian's 32-bit Wine beside the 64-bit one, from the i386
# architecture, added once. Before any Wine prefix is made: a prefix made
# without it cannot run programs once it is there.
need_wine32() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
    APT_UPDATED=  # the lists of the new architecture are fetched next
  fi
  need_packages wine wine64 wine32:i386
}

# What every build needs.
BUILD_PACKAGES=(cmake ninja-build ccache g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
                libbenchmark-dev fonts-liberation2 fonts-dejavu-core)

# What the tests need besides: an X server of their own and a way to drive it,
# xwininfo for the window tree that a timed-out wait reports;
# desktop-file-validate for the installed desktop entry, xdg-mime (with
# file, which it asks a file's type) for the program it makes a desktop open
# a .bas file with.
TEST_PACKAGES=(xvfb xauth xdotool x11-utils python3 python3-pytest libx11-6 imagemagick
               desktop-file-utils xdg-utils file
               # access lists and extended attributes set up and read by the
               # delivery tests
               acl attr
               # every file a whole run looks at, in the shared-folder suite
               strace
               # the accessibility bus, through which the tests read message boxes
               dbus-daemon at-spi2-core systemd)
