#!/usr/bin/env bash
# Makes the two artefacts of a release from a built installation tree:
#   Telvarion-VERSION[-demo]-setup.exe     the Windows installer (NSIS, built by makensis)
#   Telvarion-VERSION[-demo]-portable.zip  the sealed tree, in a folder "Telvarion"
# "-demo" marks a release that carries the simulated device library.
#
# usage: package.sh --dist DIR --out DIR --version X.Y.Z --seal TOOL [--library Telvarion.dll]
#
# The version is written into both Version keys of the tree's Custom.ini and the sealing tool
# sums the texts afresh, so the release always passes its own integrity check. With
# SOURCE_DATE_EPOCH set, every file of both artefacts carries that time (seconds since 1970):
# the same sources make the same files.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "package.sh: $*" >&2; exit 1; }

dist="" out="" version="" seal="" library=""
while [ $# -gt 0 ]; do
    case $1 in
        --dist) dist=${2:?}; shift 2 ;;
        --out) out=${2:?}; shift 2 ;;
        --version) version=${2:?}; shift 2 ;;
        --seal) seal=${2:?}; shift 2 ;;
        --library) library=${2:?}; shift 2 ;;
        *) fail "unknown argument $1" ;;
    esac
done
[ -n "$dist" ] && [ -n "$out" ] && [ -n "$version" ] && [ -n "$seal" ] ||
    fail "usage: package.sh --dist DIR --out DIR --version X.Y.Z --seal TOOL [--library Telvarion.dll]"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the version must be three numbers, such as 3.0.1: $version"
[ -f "$dist/Telvarion.exe" ] && [ -d "$dist/Resource" ] && [ -d "$dist/Language" ] ||
    fail "no built installation tree in $dist"

# The adapter maker's library must have the contract the program relies on: InstallTelvarion
# and UninstallTelvarion by name, GetVolumes and SetVolumes as ordinals 5 and 6.
check_library() {
    local file=$1 dump
    [ -f "$file" ] || fail "refused: no such library: $file"
    dump=$(i686-w64-mingw32-objdump -p "$file" 2>/dev/null) ||
        fail "refused: $file is not a Windows library"
    grep -q 'file format pei-i386' <<<"$dump" ||
        fail "refused: $file is not a 32-bit Windows library; the program is 32-bit"
    local names ordinals missing=()
    names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
    ordinals=$(sed -n 's/.*+base\[ *\([0-9]*\)\].*/\1/p' <<<"$dump")
    for name in InstallTelvarion UninstallTelvarion; do
        grep -qx "$name" <<<"$names" || missing+=("$name (by name)")
    done
    for ordinal in 5 6; do
        grep -qx "$ordinal" <<<"$ordinals" || missing+=("ordinal $ordinal")
    done
    [ ${#missing[@]} -eq 0 ] ||
        fail "refused: $file does not export $(IFS=,; echo "${missing[*]}" | sed 's/,/, /g'); Telvarion needs InstallTelvarion and UninstallTelvarion by name and GetVolumes and SetVolumes as ordinals 5 and 6"
}

edition=-demo
if [ -n "$library" ]; then
    check_library "$library"
    edition=""
fi
command -v makensis >/dev/null || fail "makensis is missing (Debian package nsis)"

base="Telvarion-$version$edition"
mkdir -p "$out"
stage=$(mktemp -d "$out/.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
tree="$stage/Telvarion"
cp -r "$dist" "$tree"
[ -n "$library" ] && cp "$library" "$tree/Telvarion.dll"
"$seal" --version "$version" "$tree" >/dev/null
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + || fail "SOURCE_DATE_EPOCH is not a time: $SOURCE_DATE_EPOCH"
fi
"$seal" --check "$tree" >/dev/null || fail "the sealed tree fails its own integrity check"

rm -f "$out/$base-portable.zip" "$out/$base-setup.exe"
(cd "$stage" && python3 - "$out/$base-portable.zip" <<'EOF'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as archive:
    for folder, dirs, files in os.walk('Telvarion'):
        dirs.sort()
        for name in sorted(files):
            archive.write(os.path.join(folder, name))
EOF
)

defines=(-DVERSION="$version" -DVERSION_NUMBERS="$version.0" -DSOURCE="$tree" -DOUTFILE="$out/$base-setup.exe")
[ -z "$library" ] && defines+=(-DDEMO)
makensis -V2 -WX -INPUTCHARSET UTF8 "${defines[@]}" "$HERE/Telvarion.nsi" >"$stage/makensis.log" 2>&1 || {
    cat "$stage/makensis.log" >&2
    fail "makensis failed"
}
echo "$out/$base-setup.exe"
echo "$out/$base-portable.zip"
