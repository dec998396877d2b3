#!/usr/bin/env bash
# Makes the artefacts of a release from a built installation tree:
#   Telvarion-VERSION[-demo]-setup.exe     the Windows installer (NSIS, built by makensis)
#   Telvarion-VERSION[-demo]-portable.zip  the sealed tree, in a folder "Telvarion"
#   Telvarion-VERSION[-demo]-symbols.zip   the program with its debugging information
#   SHA256SUMS                             the SHA-256 of the three, as sha256sum writes them
#   manifests/...                          the package manager's three manifests (with --url-base)
# "-demo" marks a release that carries the simulated device library.
#
# usage: package.sh --dist DIR --out DIR --version X.Y.Z --seal TOOL --symbols EXE --art DIR
#                   [--library Telvarion.dll] [--sign CERT.pfx [--sign-password-file FILE]
#                   [--timestamp URL]] [--url-base URL [--release-notes-url URL]]
#
# --symbols is the linker's Telvarion.exe before the strip, which must carry the same build id
# as the tree's; --art is the folder where tools/art/make_art.py drew the installer's pictures.
#
# The version is written into both Version keys of the tree's Custom.ini and the sealing tool
# sums the texts afresh, so the release always passes its own integrity check. With
# SOURCE_DATE_EPOCH set, every file of the archives carries that time (seconds since 1970), and
# an untimestamped signature that signing time: the same sources make the same files.
#
# With --sign, Telvarion.exe, the uninstaller and the installer are signed with Authenticode
# (SHA-256, tools/release/sign.sh). The certificate's password is read from the file of
# --sign-password-file, else from the environment variable TELVARION_SIGN_PASSWORD; a
# certificate without a password needs neither. Telvarion.dll is never signed: the adapter
# maker's library ships as it comes.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "package.sh: $*" >&2; exit 1; }

dist="" out="" version="" seal="" library="" symbols="" art=""
cert="" passfile="" timestamp="" url_base="" notes_url=""
while [ $# -gt 0 ]; do
    case $1 in
        --dist) dist=${2:?}; shift 2 ;;
        --out) out=${2:?}; shift 2 ;;
        --version) version=${2:?}; shift 2 ;;
        --seal) seal=${2:?}; shift 2 ;;
        --library) library=${2:?}; shift 2 ;;
        --symbols) symbols=${2:?}; shift 2 ;;
        --art) art=${2:?}; shift 2 ;;
        --sign) cert=${2:?}; shift 2 ;;
        --sign-password-file) passfile=${2:?}; shift 2 ;;
        --timestamp) timestamp=${2:?}; shift 2 ;;
        --url-base) url_base=${2:?}; shift 2 ;;
        --release-notes-url) notes_url=${2:?}; shift 2 ;;
        *) fail "unknown argument $1" ;;
    esac
done
[ -n "$dist" ] && [ -n "$out" ] && [ -n "$version" ] && [ -n "$seal" ] && [ -n "$symbols" ] && [ -n "$art" ] ||
    fail "usage: package.sh --dist DIR --out DIR --version X.Y.Z --seal TOOL --symbols EXE --art DIR [--library Telvarion.dll] [--sign CERT.pfx [--sign-password-file FILE] [--timestamp URL]] [--url-base URL [--release-notes-url URL]]"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the version must be three numbers, such as 3.0.1: $version"
[ -f "$dist/Telvarion.exe" ] && [ -d "$dist/Resource" ] && [ -d "$dist/Language" ] ||
    fail "no built installation tree in $dist"

# The adapter maker's library must have the contract the program relies on, as
# device/DeviceLibraryContract.h declares it: each operation the program finds by name exported
# by that name, each one it finds by ordinal exported at that ordinal.
check_library() {
    local file=$1 dump contract
    contract=$(python3 "$HERE/../contract/device_operations.py") || fail "the device library's contract cannot be read"
    [ -f "$file" ] || fail "refused: no such library: $file"
    dump=$(i686-w64-mingw32-objdump -p "$file" 2>/dev/null) ||
        fail "refused: $file is not a Windows library"
    grep -q 'file format pei-i386' <<<"$dump" ||
        fail "refused: $file is not a 32-bit Windows library; the program is 32-bit"
    local names ordinals name ordinal binding missing=() by_name=() by_ordinal=() at_ordinals=()
    names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
    ordinals=$(sed -n 's/.*+base\[ *\([0-9]*\)\].*/\1/p' <<<"$dump")
    while read -r name ordinal binding; do
        if [ "$binding" = name ]; then
            by_name+=("$name")
            grep -qx "$name" <<<"$names" || missing+=("$name (by name)")
        else
            by_ordinal+=("$name") at_ordinals+=("$ordinal")
            grep -qx "$ordinal" <<<"$ordinals" || missing+=("ordinal $ordinal")
        fi
    done <<<"$contract"
    [ ${#missing[@]} -eq 0 ] ||
        fail "refused: $file does not export $(joined ", " "${missing[@]}"); Telvarion needs $(joined " and " "${by_name[@]}") by name and $(joined " and " "${by_ordinal[@]}") as ordinals $(joined " and " "${at_ordinals[@]}")"
}
# joined SEPARATOR WORDS...: the words with SEPARATOR between them.
joined() {
    local separator=$1 text=$2 word
    shift 2
    for word in "$@"; do text+=$separator$word; done
    printf '%s' "$text"
}

edition=-demo
if [ -n "$library" ]; then
    check_library "$library"
    edition=""
fi
command -v makensis >/dev/null || fail "makensis is missing (Debian package nsis)"
for picture in installer-wizard-{100,150,200}.bmp installer-header-{100,150,200}.bmp; do
    [ -f "$art/$picture" ] || fail "no $picture in $art (drawn by tools/art/make_art.py)"
done
[[ -z $url_base || $url_base =~ ^https?://[^[:space:]]+$ ]] || fail "--url-base must be an http or https URL: $url_base"
[[ -z $notes_url || $notes_url =~ ^https?://[^[:space:]]+$ ]] || fail "--release-notes-url must be an http or https URL: $notes_url"

# The build id that the linker wrote into the program's debug directory (a CodeView record).
build_id() {
    i686-w64-mingw32-objdump -p "$1" 2>/dev/null | sed -n 's/.*(format RSDS signature \([0-9a-f]*\) age .*/\1/p'
}
id=$(build_id "$dist/Telvarion.exe")
[ -n "$id" ] || fail "$dist/Telvarion.exe carries no build id (link it with -Wl,--build-id)"
[ "$(build_id "$symbols")" = "$id" ] || fail "the symbols $symbols are not those of $dist/Telvarion.exe (build id $id)"

base="Telvarion-$version$edition"
mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$(mktemp -d "$out/.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
# The artefacts are made in the stage and moved out together at the end: a release that fails
# half-way leaves nothing of itself.
ready=$stage/ready
mkdir "$ready"

# Signing: the settings go to tools/release/sign.sh through the environment, the password
# through a file that only this user can read, never through a command line.
signing=""
if [ -n "$cert" ]; then
    command -v osslsigncode >/dev/null || fail "osslsigncode is missing (Debian package osslsigncode)"
    [ -f "$cert" ] || fail "no such certificate: $cert"
    export TELVARION_SIGN_CERT TELVARION_SIGN_PASSFILE="" TELVARION_SIGN_TIMESTAMP="$timestamp"
    TELVARION_SIGN_CERT=$(realpath "$cert")
    if [ -n "$passfile" ]; then
        [ -r "$passfile" ] || fail "cannot read the password file $passfile"
        TELVARION_SIGN_PASSFILE=$(realpath "$passfile")
    elif [ -n "${TELVARION_SIGN_PASSWORD:-}" ]; then
        TELVARION_SIGN_PASSFILE=$stage/password
        (umask 077 && printf '%s\n' "$TELVARION_SIGN_PASSWORD" >"$TELVARION_SIGN_PASSFILE")
    fi
    signing=1
fi
sign() { "$HERE/sign.sh" "$@" || fail "signing failed"; }

tree="$stage/Telvarion"
cp -r "$dist" "$tree"
[ -n "$library" ] && cp "$library" "$tree/Telvarion.dll"
# The notices of what ships inside, with Windows line ends for every text viewer.
sed 's/$/\r/' "$HERE/NOTICES.txt" >"$tree/NOTICES.txt"
[ -n "$signing" ] && sign "$tree/Telvarion.exe" "Telvarion"
"$seal" --version "$version" "$tree" >/dev/null
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + || fail "SOURCE_DATE_EPOCH is not a time: $SOURCE_DATE_EPOCH"
fi
"$seal" --check "$tree" >/dev/null || fail "the sealed tree fails its own integrity check"

# The program as linked, before the strip: the same code with its debugging information and
# the same build id, which a crash dump records for each module.
mkdir "$stage/symbols"
cp "$symbols" "$stage/symbols/Telvarion.exe"
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then touch -d "@$SOURCE_DATE_EPOCH" "$stage/symbols/Telvarion.exe"; fi

# zip_folder ARCHIVE FOLDER BASE: a folder of the stage, in name order, its names relative to BASE.
zip_folder() {
    (cd "$stage" && python3 - "$1" "$2" "$3" <<'EOF'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as archive:
    for folder, dirs, files in os.walk(sys.argv[2]):
        dirs.sort()
        for name in sorted(files):
            archive.write(os.path.join(folder, name), os.path.relpath(os.path.join(folder, name), sys.argv[3]))
EOF
    )
}
zip_folder "$ready/$base-portable.zip" Telvarion .
zip_folder "$ready/$base-symbols.zip" symbols symbols

defines=(-DVERSION="$version" -DVERSION_NUMBERS="$version.0" -DSOURCE="$tree" -DART="$art"
         -DOUTFILE="$ready/$base-setup.exe")
[ -z "$library" ] && defines+=(-DDEMO)
# makensis writes the uninstaller out, has it signed and packs the signed file.
[ -n "$signing" ] && defines+=(-DSIGN_UNINSTALLER="$HERE/sign.sh")
makensis -V2 -WX -INPUTCHARSET UTF8 "${defines[@]}" "$HERE/Telvarion.nsi" >"$stage/makensis.log" 2>&1 || {
    cat "$stage/makensis.log" >&2
    fail "makensis failed"
}
[ -n "$signing" ] && sign "$ready/$base-setup.exe" "Telvarion setup"

(cd "$ready" && sha256sum "$base-setup.exe" "$base-portable.zip" "$base-symbols.zip" >SHA256SUMS)

# The three manifests of the package manager's community repository, in its folder layout.
if [ -n "$url_base" ]; then
    notes=()
    [ -n "$notes_url" ] && notes=(--release-notes-url "$notes_url")
    [ -n "$edition" ] && notes+=(--demo)
    python3 "$HERE/manifests.py" --out "$ready/manifests" --version "$version" --installer "$ready/$base-setup.exe" \
        --url "${url_base%/}/$base-setup.exe" "${notes[@]}" >/dev/null || fail "the manifests could not be written"
fi

rm -rf "$out/$base-portable.zip" "$out/$base-setup.exe" "$out/$base-symbols.zip" "$out/SHA256SUMS" "$out/manifests"
mv "$ready"/* "$out"/

echo "$out/$base-setup.exe"
echo "$out/$base-portable.zip"
echo "$out/$base-symbols.zip"
echo "$out/SHA256SUMS"
if [ -d "$out/manifests" ]; then find "$out/manifests" -name '*.yaml' | sort; fi
