#!/usr/bin/env bash
# ./quor windows: cross-builds QuorUnityFuncs.dll and the Windows test
# programs with mingw-w64 into build-win/, checks the DLL's exports and
# imports, and runs the tests under Wine through CTest.
#
#   tools/windows/build.sh [--no-test] [CTEST-ARGS...]
#
# Environment: QUOR_JOBS (default nproc), QUOR_WINE_SLOTS (parallel Wine
# prefixes for the tests, default min(QUOR_JOBS, 4)), QUOR_WINDOWS_DEPS_CACHE
# (see build-deps.sh), QUOR_BUILD_WIN (default build-win).
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$QUOR_ROOT"

run_tests=1
if [ "${1:-}" = "--no-test" ]; then run_tests=0; shift; fi

JOBS=${QUOR_JOBS:-$(nproc 2>/dev/null || echo 2)}
BUILD=${QUOR_BUILD_WIN:-build-win}
start=$SECONDS
stage() { echo "== windows: $1 ($((SECONDS - start)) s)"; }

stage "dependencies"
win_install_packages "${QUOR_WIN_PACKAGES[@]}"
deps=$(QUOR_JOBS=$JOBS tools/windows/build-deps.sh | tail -n 1)

stage "configure"
mkdir -p "$BUILD"
# GoogleTest's discovery starts every test program under Wine once, when
# CTest starts; on a machine with few cores (or a loaded one) a start takes
# many times longer: 60 s for each 4 cores missing of 16, 120 s at least.
cores=$(nproc 2>/dev/null || echo 2)
discovery_timeout=$((60 * ((16 - cores + 3) / 4)))
[ $discovery_timeout -ge 120 ] || discovery_timeout=120
# pkg-config sees the mingw-w64 sysroot only, never the build machine's .pc files.
PKG_CONFIG_LIBDIR=/usr/$QUOR_WIN_TRIPLE/lib/pkgconfig PKG_CONFIG_PATH= \
cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$QUOR_WIN_TOOLCHAIN" \
  -DQUOR_WINDOWS_DEPS="$deps" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUOR_TEST_DISCOVERY_TIMEOUT="$discovery_timeout" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$QUOR_ROOT/tools/windows/wine-run.sh" >"$BUILD/configure.log" 2>&1 ||
  { cat "$BUILD/configure.log" >&2; exit 1; }

stage "build"
cmake --build "$BUILD" -j "$JOBS"

stage "exports and imports"
tools/windows/check-dll.sh "$BUILD/bin/QuorUnityFuncs.dll"

[ $run_tests -eq 1 ] || { stage "done (tests not run)"; exit 0; }

stage "tests under Wine"
# One fresh Wine prefix per parallel slot, for this run only. Booting one
# costs seconds of CPU, and test programs are short: a few slots suffice.
slots=${QUOR_WINE_SLOTS:-$((JOBS < 4 ? JOBS : 4))}
pool=$QUOR_ROOT/$BUILD/wine-pool
trap 'tools/windows/wine-run.sh --pool-stop "$pool"' EXIT
# Wine's Direct3D 11 needs an X server: the whole run gets one Xvfb display,
# so that every Wine server of the pool starts with it (a server started
# without a display makes device creation fail with 0x887A0004 later). The
# pool is booted under it before CTest starts (and discovers the tests).
display=()
if command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1024x768x24")
else
  win_log "xvfb-run not found: the tests that draw with Direct3D 11 will skip"
fi
status=0
"${display[@]}" tools/windows/wine-run.sh --with-pool "$pool" "$slots" \
  ctest --test-dir "$BUILD" -j "$slots" --output-on-failure --no-tests=error "$@" || status=$?
stage "done"
exit $status
