# Shared by test.sh and demo.sh: install what a fresh Debian 12 machine lacks, then build.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PACKAGES=(cmake make g++ python3 doctest-dev
          g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64
          wine wine32:i386 xvfb xauth imagemagick nsis
          # a 64-bit Wine prefix for the install tests (tests/install/run.sh)
          wine64
          # the release: Authenticode signing, the test certificates, reading the manifests back
          osslsigncode openssl python3-yaml
          # Wine's own Tahoma and MS Sans Serif, the dialogs' faces, so that they are laid out
          # with the metrics they were designed for; and one small font for Chinese, Japanese
          # and Korean; DejaVu covers Hebrew and Vietnamese.
          fonts-wine fonts-wqy-microhei fonts-dejavu-core
          # gives the test prefix's Tahoma the Hebrew letters Windows' Tahoma has (tests/wine)
          python3-fonttools
          # the native core under the sanitizers, its fuzz targets, the format and lint checks
          clang libclang-rt-14-dev clang-format clang-tidy)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo dpkg --add-architecture i386
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

# build NAME: configures out/build-NAME once with that tree's options and builds it (only the
# targets in BUILD_TARGETS, when that is set). Every script, and each lane of the mutation
# check, builds through here, so a tree's options are written only here.
build() {
    local name=$1
    local options=(-DCMAKE_BUILD_TYPE=Release)
    case $name in
        host) ;;
        # The native core with clang under AddressSanitizer and UndefinedBehaviorSanitizer, and
        # the fuzz targets (libFuzzer comes with clang's runtime, libclang-rt-14-dev).
        host-asan) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                            -DTELVARION_SANITIZE=ON -DTELVARION_FUZZ=ON) ;;
        i686 | x86_64) options+=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$name.cmake") ;;
        *) echo "build: no build tree named $name" >&2; return 1 ;;
    esac
    local dir="$ROOT/out/build-$name"
    [ -f "$dir/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$dir" "${options[@]}" >/dev/null
    # shellcheck disable=SC2086
    cmake --build "$dir" -j "$(nproc)" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
}

build_all() {
    build host
    build host-asan
    build i686
    # The 64-bit build proves that the program and the simulator compile cleanly there; the
    # tests and benchmarks run only in the 32-bit Wine prefix, so they are built only for i686.
    BUILD_TARGETS="Telvarion TelvarionSimulator" build x86_64
}
