#!/usr/bin/env bash
# The lint (.clang-tidy), warnings as errors, run by scripts/test.sh after the builds: the native
# core, the sealing tool and the fuzz targets with the sanitizer build's compile commands, then
# every product file for 32-bit Windows with the i686 build's compile commands and mingw-w64's
# own headers. Two files at a time.
source "$(dirname "$0")/common.sh"

# clang-tidy prints a count of the warnings it found in system headers and dropped.
tidy() {
    xargs -0 -P 2 -n 1 clang-tidy --quiet "$@" 2> >(grep -v 'warnings\? generated\.$' >&2)
}

printf '%s\0' "$ROOT"/core/*.cpp "$ROOT"/tools/seal/*.cpp "$ROOT"/tests/fuzz/*.cpp |
    tidy -p "$ROOT/out/build-host-asan"

# The Windows files, with the search path of mingw-w64's C++ compiler for its C++ library and
# the Windows headers, taken from the compiler itself so that no version is written here.
# gcc's own header folders (lib/gcc/<target>/<version>/include and include-fixed) stay out:
# clang brings its own. -nostdlibinc keeps the host's /usr/include out as well.
mingw_args=(--extra-arg=--target=i686-w64-mingw32 --extra-arg=-nostdlibinc)
while read -r dir; do
    dir=$(realpath -m "$dir")
    case $dir in */lib/gcc/*/include | */lib/gcc/*/include-fixed) continue ;; esac
    mingw_args+=("--extra-arg=-isystem$dir")
done < <(i686-w64-mingw32-g++-posix -v -E -x c++ /dev/null 2>&1 >/dev/null |
    sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/{/^ /p}')
[ ${#mingw_args[@]} -gt 2 ] || { echo "lint: no include folders from i686-w64-mingw32-g++-posix" >&2; exit 1; }

product=()
for dir in app config core device diag framework i18n platform tray ui; do
    product+=("$ROOT/$dir"/*.cpp)
done
printf '%s\0' "${product[@]}" | tidy -p "$ROOT/out/build-i686" "${mingw_args[@]}"
