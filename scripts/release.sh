#!/usr/bin/env bash
# Builds a release into out/release/: Telvarion-VERSION[-demo]-setup.exe (the installer) and
# Telvarion-VERSION[-demo]-portable.zip (the sealed installation tree). VERSION is the CMake
# project's version.
#
# usage: ./scripts/release.sh [--library PATH/Telvarion.dll]
#   Without --library the release carries the simulated device library and says "demo".
#   With it, the adapter maker's library goes in, once it shows the exports the program needs.
source "$(dirname "$0")/common.sh"

library=""
while [ $# -gt 0 ]; do
    case $1 in
        --library) library=$(realpath -e "${2:?--library needs a path}") || { echo "release.sh: no such file: $2" >&2; exit 1; }; shift 2 ;;
        -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "release.sh: unknown argument $1 (see --help)" >&2; exit 1 ;;
    esac
done

install_missing
# Only what a release needs: the sealed tree of the 32-bit program (with the build host's
# sealing tool), not the tests.
dir=$ROOT/out/build-i686
[ -f "$dir/CMakeCache.txt" ] ||
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686.cmake" >/dev/null
cmake --build "$dir" -j "$(nproc)" --target telvarion_dist

# The files carry the time of the commit they come from, unless SOURCE_DATE_EPOCH says otherwise.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null); then
    export SOURCE_DATE_EPOCH
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
args=(--dist "$ROOT/out/dist" --out "$ROOT/out/release" --version "$version"
      --seal "$dir/host-tools/tools/seal/telvarion-seal")
[ -n "$library" ] && args+=(--library "$library")
"$ROOT/tools/release/package.sh" "${args[@]}"
