#!/usr/bin/env bash
# Installs what is missing, builds the host tools and both Windows architectures, and runs
# every test: the core natively, the Windows tests under Wine with a private prefix and display.
source "$(dirname "$0")/common.sh"
install_missing
"$ROOT/scripts/check-format.sh"
build_all

ctest --test-dir "$ROOT/out/build-host" --output-on-failure
# The same core tests under the sanitizers, then each fuzz target for a few seconds.
ctest --test-dir "$ROOT/out/build-host-asan" --output-on-failure
# The lint (.clang-tidy): the native core on the host, and every product file for Windows.
"$ROOT/scripts/lint.sh"

source "$ROOT/tests/wine/env.sh"
export TELVARION_FORCE_XVFB=1   # the tests want a display of their own, never the user's desktop
telvarion_wine_up
trap 'telvarion_wine_down || true' EXIT   # its wineserver -k fails when the server has gone
# Two at a time: the soaks run from folders of their own beside the other tests (tests/CMakeLists.txt).
ctest --test-dir "$ROOT/out/build-i686" --output-on-failure -j 2
