#!/usr/bin/env bash
# Builds a release into out/release/: Telvarion-VERSION[-demo]-setup.exe (the installer),
# Telvarion-VERSION[-demo]-portable.zip (the sealed installation tree),
# Telvarion-VERSION[-demo]-symbols.zip (the program with its debugging information), SHA256SUMS,
# and with --url-base the package manager's manifests. VERSION is the CMake project's version.
#
# usage: ./scripts/release.sh [--library PATH/Telvarion.dll] [--sign CERT.pfx
#            [--sign-password-file FILE] [--timestamp URL]] [--url-base URL [--release-notes-url URL]]
#   Without --library the release carries the simulated device library and says "demo".
#   With it, the adapter maker's library goes in, once it shows the exports the program needs.
#   --sign signs Telvarion.exe, the uninstaller and the installer (Authenticode, SHA-256); the
#   certificate's password comes from --sign-password-file or TELVARION_SIGN_PASSWORD, never from
#   the command line. --timestamp adds an RFC 3161 timestamp from that server.
#   --url-base is where the installer will be published: the manifests name it there.
source "$(dirname "$0")/common.sh"

library=""
passed=()
while [ $# -gt 0 ]; do
    case $1 in
        --library) library=$(realpath -e "${2:?--library needs a path}") || { echo "release.sh: no such file: $2" >&2; exit 1; }; shift 2 ;;
        --sign|--sign-password-file)
            passed+=("$1" "$(realpath -e "${2:?$1 needs a file}")") || { echo "release.sh: no such file: $2" >&2; exit 1; }; shift 2 ;;
        --timestamp|--url-base|--release-notes-url) passed+=("$1" "${2:?$1 needs a URL}"); shift 2 ;;
        -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "release.sh: unknown argument $1 (see --help)" >&2; exit 1 ;;
    esac
done

install_missing
# The 32-bit build of the tests and the demonstration (common.sh), of which a release needs only
# the sealed tree of the program (with the build host's sealing tool), not the tests.
BUILD_TARGETS=telvarion_dist build i686
dir=$ROOT/out/build-i686

# The files carry the time of the commit they come from, unless SOURCE_DATE_EPOCH says otherwise.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null); then
    export SOURCE_DATE_EPOCH
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
args=(--dist "$ROOT/out/dist" --out "$ROOT/out/release" --version "$version"
      --seal "$dir/host-tools/tools/seal/telvarion-seal" --symbols "$dir/Telvarion.exe" --art "$dir/art"
      "${passed[@]}")
[ -n "$library" ] && args+=(--library "$library")
"$ROOT/tools/release/package.sh" "${args[@]}"
